// Password-protected packages of 1,000,000 cells: the workbook of the .xlsx reading benchmark
// (bench_xlsx_open_1M.xlsx, written by python3's xlsxwriter; XlsxBenchWorkbook.h) saved with an open
// password (agile encryption: AES-128, SHA-1, 100,000 rounds, integrity HMAC).
// - OpenEncrypted: seconds_per_open and peak_bytes of opening the encrypted file (the password
//   checked, the integrity code verified, the package decrypted one segment at a time as it is
//   read), beside plain_seconds_per_open and plain_peak_bytes of the same package unencrypted;
// - SaveEncrypted: seconds_per_save with the password beside plain_seconds_per_save;
// - KeyDerivation: key_derivation_seconds, the 100,000 SHA-1 rounds of one password hash.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/base/Utf.h"
#include "OpenTiming.h"
#include "XlsAdapter/biff/XlsxCryptoStreamReader.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/crypto/EncryptionKey.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"
#include "XlsxBenchWorkbook.h"

using namespace Vexilo;

namespace {

constexpr char16_t kPassword[] = u"Tõlkija 2024";

void LoadPlain(TStream& stream, TWorkbook& workbook) { LoadXlsxWorkbook(stream, workbook, nullptr); }

void LoadEncrypted(TStream& stream, TWorkbook& workbook) {
  TEncryptionData data(kPassword);
  std::unique_ptr<TXlsxCryptoStreamReader> package = OpenEncryptedOoxml(stream, data);
  LoadXlsxWorkbook(*package, workbook, nullptr);
}

// The 1,000,000-cell workbook saved with the password, written on first use.
const std::string& EncryptedFile() {
  static const std::string path = [] {
    const std::string file = Bench::OutputPath("bench_xlsx_encrypted_1M.xlsx");
    if (!std::filesystem::exists(file) && std::filesystem::exists(Bench::GeneratedXlsxFile())) {
      TXlsFile workbook;
      workbook.Open(FromUtf8(Bench::GeneratedXlsxFile()));
      workbook.GetProtection().OpenPassword = kPassword;
      workbook.Save(FromUtf8(file));
    }
    return file;
  }();
  return path;
}

void BM_OpenEncrypted(benchmark::State& state) {
  if (!std::filesystem::exists(EncryptedFile())) {
    state.SkipWithError("python3-xlsxwriter could not write the workbook");
    return;
  }
  const Bench::TOpenFigures plain = Bench::OpenAndClose(Bench::GeneratedXlsxFile(), LoadPlain);
  Bench::ReportOpen(state, Bench::MeasureOpen(state, EncryptedFile(), LoadEncrypted), Bench::kXlsxCells);
  state.counters["plain_seconds_per_open"] = plain.SecondsPerOpen;
  state.counters["plain_peak_bytes"] = double(plain.PeakBytes);
}
BENCHMARK(BM_OpenEncrypted)->Unit(benchmark::kMillisecond)->Iterations(3);

double SecondsToSave(TXlsFile& workbook) {
  const auto start = std::chrono::steady_clock::now();
  TMemoryStream target;
  workbook.SaveStream(target, TFileFormats::Xlsx);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SaveEncrypted(benchmark::State& state) {
  if (!std::filesystem::exists(Bench::GeneratedXlsxFile())) {
    state.SkipWithError("python3-xlsxwriter could not write the workbook");
    return;
  }
  TXlsFile workbook;
  workbook.Open(FromUtf8(Bench::GeneratedXlsxFile()));
  double encrypted = 0, plain = 0;
  for (auto _ : state) {
    workbook.GetProtection().OpenPassword.clear();
    plain += SecondsToSave(workbook);
    workbook.GetProtection().OpenPassword = kPassword;
    encrypted += SecondsToSave(workbook);
  }
  state.counters["seconds_per_save"] = encrypted / double(state.iterations());
  state.counters["plain_seconds_per_save"] = plain / double(state.iterations());
}
BENCHMARK(BM_SaveEncrypted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeyDerivation(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<TAgileEncryptionKey> key = NewAgileKey(16, kPassword);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(key->PasswordHash.data());
  }
  state.counters["key_derivation_seconds"] = seconds / double(state.iterations());
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
