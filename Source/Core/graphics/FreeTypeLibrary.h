#pragma once
// One FreeType library instance, shared by the factory and every font it created, so that a font
// may outlive the factory.

struct FT_LibraryRec_;

namespace Vexilo {

class TFreeTypeLibrary {
 public:
  TFreeTypeLibrary();
  ~TFreeTypeLibrary();
  TFreeTypeLibrary(const TFreeTypeLibrary&) = delete;
  TFreeTypeLibrary& operator=(const TFreeTypeLibrary&) = delete;
  FT_LibraryRec_* Handle() const { return library_; }

 private:
  FT_LibraryRec_* library_ = nullptr;
};

}  // namespace Vexilo
