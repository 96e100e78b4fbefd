#include "Core/formula/tokens/FunctionTokenFactory.h"

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Core/base/SheetArenaPause.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/OperatorTokens.h"

namespace Vexilo {

namespace {

using TCreatorTable = std::array<TFunctionTokenCreator, kFunctionIdSlots>;

// The installed table by function number. Installed tables are kept until the process ends, so a
// converter that read the pointer keeps a valid table even if another one is installed meanwhile.
std::atomic<const TCreatorTable*> creators{nullptr};
std::mutex installLock;

std::vector<std::unique_ptr<TCreatorTable>>& InstalledTables() {
  static std::vector<std::unique_ptr<TCreatorTable>> tables;
  return tables;
}

// A new token of the table's class for the function (of the unsupported function's class when the
// table has none).
std::unique_ptr<TBaseFunctionToken> CreateFromTable(const TCreatorTable* table, int32_t tokenId,
                                                    const TCellFunctionData& data, int32_t argCount) {
  const int32_t id = data.Id;
  if (table != nullptr && id >= 0 && id < kFunctionIdSlots && (*table)[size_t(id)] != nullptr)
    return (*table)[size_t(id)](argCount, data, tokenId);
  return std::make_unique<TUnsupportedFunction>(argCount, data, tokenId);
}

// The function tokens of formulas made without a workbook's cache: one per installed table, function,
// token id and argument count, shared by every formula of the process. A sheet of formulas would
// otherwise hold a token of its own for every SUM or IF. Made outside any sheet's arena (they outlive
// every load) and kept, with the tables they come from, until the process ends.
TTokenPtr ProcessFunctionToken(const TCreatorTable* table, int32_t tokenId, const TCellFunctionData& data,
                               int32_t argCount) {
  static std::mutex lock;
  static auto& caches = *new std::unordered_map<const TCreatorTable*, std::unique_ptr<TFunctionCache>>();
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<TFunctionCache>& cache = caches[table];
  if (!cache) cache = std::make_unique<TFunctionCache>();
  TSheetArenaPause pause;
  TBaseFunctionToken* token = cache->GetFunctionToken(data.Id, tokenId, argCount,
                                                      [&] { return CreateFromTable(table, tokenId, data, argCount); });
  // A cache knows a function by its number; another entry of the same number gets a token of its own.
  if (token->FunctionData != &data) return TTokenPtr(CreateFromTable(table, tokenId, data, argCount).release());
  return TTokenPtr(token);
}

}  // namespace

void SetFunctionTokenClasses(std::span<const TFunctionTokenClass> rows) {
  auto table = std::make_unique<TCreatorTable>();
  for (const TFunctionTokenClass& row : rows) {
    if (row.FunctionId >= 0 && row.FunctionId < kFunctionIdSlots) (*table)[size_t(row.FunctionId)] = row.Create;
  }
  std::lock_guard<std::mutex> guard(installLock);
  creators.store(table.get(), std::memory_order_release);
  InstalledTables().push_back(std::move(table));
}

TTokenPtr GetStaticOperatorToken(int32_t ptg) {
  if (TBaseParsedToken* shared = SharedOperatorToken(ptg)) return TTokenPtr(shared);
  return TTokenPtr(new TUnsupportedToken(2, ptg));
}

std::unique_ptr<TBaseFunctionToken> CreateFunctionToken(int32_t tokenId, const TCellFunctionData& data,
                                                        int32_t argCount) {
  return CreateFromTable(creators.load(std::memory_order_acquire), tokenId, data, argCount);
}

TTokenPtr GetFunctionToken(int32_t tokenId, const TCellFunctionData& data, int32_t argCount, TFunctionCache* cache) {
  if (cache == nullptr) return ProcessFunctionToken(creators.load(std::memory_order_acquire), tokenId, data, argCount);
  return TTokenPtr(cache->GetFunctionToken(data.Id, tokenId, argCount,
                                           [&] { return CreateFunctionToken(tokenId, data, argCount); }));
}

}  // namespace Vexilo
