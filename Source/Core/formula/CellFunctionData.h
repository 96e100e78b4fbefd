#pragma once
// One entry of the worksheet-function table: a built-in function's BIFF number, its name, how many
// arguments it takes, the class of its result and of each argument, and a few flags. Entries are
// made once and never changed.

#include <cstdint>
#include <string>

namespace Vexilo {

class TCellFunctionData {
 public:
  // Token classes of results and arguments.
  static constexpr int32_t kValueClass = 0;
  static constexpr int32_t kReferenceClass = 1;
  static constexpr int32_t kArrayClass = 2;

  // The argument notVolatile is the negation of Volatile; the three flags stay false.
  static TCellFunctionData Create(int32_t id, std::u16string name, int32_t minArgs, int32_t maxArgs,
                                  bool notVolatile, int32_t returnClass, std::u16string paramClasses);
  // As Create, plus KeepArrayArgs.
  static TCellFunctionData CreateWithFlag(int32_t id, std::u16string name, int32_t minArgs, int32_t maxArgs,
                                          bool notVolatile, int32_t returnClass, std::u16string paramClasses,
                                          bool keepArrayArgs);
  // As Create, plus IsFuture and IsFutureInXlsx.
  static TCellFunctionData CreateFuture(int32_t id, std::u16string name, int32_t minArgs, int32_t maxArgs,
                                        bool notVolatile, int32_t returnClass, std::u16string paramClasses,
                                        bool isFuture, bool isFutureInXlsx);

  int32_t Id;                  // BIFF function number; 0x8000 + n for macro command n
  std::u16string Name;         // upper case, without prefix
  int32_t MinArgs;
  int32_t MaxArgs;             // 255 for open lists
  bool Volatile;
  int32_t ReturnClass;         // kValueClass, kReferenceClass or kArrayClass
  std::u16string ParamClasses; // one letter V, R, A or "-" per position; "(...)" repeats a group
  bool KeepArrayArgs;          // a value argument keeps the array class it already has
  bool IsFuture;               // binary files store calls as "_xlfn." + Name through function 255
  bool IsFutureInXlsx;         // Open XML text writes the name with the "_xlfn." prefix too

  // The class of argument argIndex (from 0); a letter other than V, R, A, "-" raises the internal error.
  int32_t GetParamClass(int32_t argIndex) const;
  int32_t MaxArgCount() const { return MaxArgs; }
  // "_xlfn." + Name for a newer function, else empty.
  std::u16string FuturePrefixName() const;
};

}  // namespace Vexilo
