/*
 * Makes the parsed tokens for worksheet functions and operators. A table of creators, indexed by
 * function number, is installed first; token requests then read it without a lock. A number with
 * no creator, or any request before installation, yields an unsupported-function token instead of
 * an error.
 */
#include "Core/formula/FunctionTokenFactory.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "Core/formula/FunctionCache.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/OperatorTokens.h"

namespace Vexilo {

namespace {

using TCreatorTable = std::array<TFunctionTokenCreator, kFunctionIdSlots>;

// The installed table by function number. Installed tables are kept until the process ends, so a
// converter that read the pointer keeps a valid table even if another one is installed meanwhile.
std::atomic<const TCreatorTable*> creators{nullptr};
// Serializes installers only, so the published pointer and the list of kept tables change
// together.
std::mutex installLock;

std::vector<std::unique_ptr<TCreatorTable>>& InstalledTables() {
  static std::vector<std::unique_ptr<TCreatorTable>> tables;
  return tables;
}

}  // namespace

void SetFunctionTokenClasses(std::span<const TFunctionTokenClass> rows) {
  auto table = std::make_unique<TCreatorTable>();
  for (const TFunctionTokenClass& row : rows) {
    // Numbers outside 0 to 559 are skipped, and a later row for the same number wins. The table
    // starts out empty, so an installation replaces the previous one entirely.
    if (row.FunctionId >= 0 && row.FunctionId < kFunctionIdSlots) (*table)[size_t(row.FunctionId)] = row.Create;
  }
  std::lock_guard<std::mutex> guard(installLock);
  // Release pairs with the acquire in CreateFunctionToken: a reader that sees the pointer also
  // sees the filled slots.
  creators.store(table.get(), std::memory_order_release);
  InstalledTables().push_back(std::move(table));
}

TTokenPtr GetStaticOperatorToken(int32_t ptg) {
  if (TBaseParsedToken* shared = SharedOperatorToken(ptg)) return TTokenPtr(shared);
  return TTokenPtr(new TUnsupportedToken(2, ptg));
}

std::unique_ptr<TBaseFunctionToken> CreateFunctionToken(int32_t tokenId, const TCellFunctionData& data,
                                                        int32_t argCount) {
  const TCreatorTable* table = creators.load(std::memory_order_acquire);
  const int32_t id = data.Id;
  if (table != nullptr && id >= 0 && id < kFunctionIdSlots && (*table)[size_t(id)] != nullptr)
    return (*table)[size_t(id)](argCount, data, tokenId);
  return std::make_unique<TUnsupportedFunction>(argCount, data, tokenId);
}

TTokenPtr GetFunctionToken(int32_t tokenId, const TCellFunctionData& data, int32_t argCount, TFunctionCache* cache) {
  if (cache == nullptr) return TTokenPtr(CreateFunctionToken(tokenId, data, argCount).release());
  // The lambda refers to this call's parameters, so it must not be kept after the call returns.
  return TTokenPtr(cache->GetFunctionToken(data.Id, tokenId, argCount,
                                           [&] { return CreateFunctionToken(tokenId, data, argCount); }));
}

}  // namespace Vexilo
