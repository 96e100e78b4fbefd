#pragma once
// The viewer's message services for benchmarks: every message is dropped and no dialog opens.

#include <string>

#include "core/MessageServices.h"

namespace Tabrovik::Bench {

class TQuietMessages : public IMessageServices {
 public:
  void ShowSmartMessage(const std::u16string&, const std::u16string&, TMessageType, TMessageIntensity) override {}
  void ShowSmoothMessage(const std::u16string&, const std::u16string&, TMessageType, TMessageIntensity) override {}
  bool ExecOpenDialog(const std::u16string&, const std::u16string&, const std::u16string&, const std::u16string&,
                      std::u16string&) override {
    return false;
  }
  void OpenDocument(const std::u16string&) override {}
};

}  // namespace Tabrovik::Bench
