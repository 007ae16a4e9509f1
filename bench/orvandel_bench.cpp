// Speed of the scan, the settings reader and the encode.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include "core/edit_state.h"
#include "core/effect_catalogue.h"
#include "core/reporter.h"
#include "image/encoder.h"
#include "image/scanner.h"
#include "image_builder.h"
#include "settings/settings_reader.h"

namespace orvandel {
namespace {

class SilentReporter : public Reporter {
 public:
  void Error(const QString&) override { ++messages; }
  void Information(const QString&) override { ++messages; }
  void Fail(const Status&) override { ++messages; }
  int messages = 0;
};

// The longest scan the bounds allow: the first site at the last position the
// first search tests, every follow-on site at the far end of its window.
testing::ImagePlan WorstCasePlan() {
  testing::ImagePlan plan;
  plan.size = kMinImageSize;
  plan.firstSite = kFirstSearchEnd;
  plan.gaps.fill(kNextSiteMaxGap);
  return plan;
}

void ScanImage(benchmark::State& run, const QByteArray& image) {
  for (auto _ : run) {
    EditState state;
    state.Image = image;  // shared, not copied: the scan only reads
    state.ImageSize = static_cast<std::int32_t>(image.size());
    SilentReporter reporter;
    const bool found = ScanCheckSites(state, reporter);
    benchmark::DoNotOptimize(found);
    if (!found) run.SkipWithError("the scan failed");
  }
}

void BM_WorstCaseScan(benchmark::State& run) {
  ScanImage(run, testing::BuildImage(WorstCasePlan()));
}
BENCHMARK(BM_WorstCaseScan)->Unit(benchmark::kMicrosecond);

// The same placement in an image whose every other byte is the first opcode of
// the pattern, so that each position the search passes is a candidate.
void BM_WorstCaseScanOpcodeFiller(benchmark::State& run) {
  const testing::ImagePlan plan = WorstCasePlan();
  QByteArray image = testing::BuildImage(plan);
  for (std::int32_t p = 0; p < plan.firstSite; ++p) image[p] = '\x8B';
  ScanImage(run, image);
}
BENCHMARK(BM_WorstCaseScanOpcodeFiller)->Unit(benchmark::kMicrosecond);

// A settings file of about `size` bytes: remarks first, the 26 settings lines
// last, so that every lookup runs through the whole text.
QByteArray SettingsFile(qsizetype size) {
  QByteArray keys;
  for (const EffectRecord& record : EffectCatalogue::Records()) {
    keys += "\r\n" + QByteArray(record.settingsKey.data(), record.settingsKey.size()) +
            ";naval;$1F ; kept from an older campaign";
  }
  QByteArray text = "Settings for a long campaign";
  const QByteArray remark = "\r\n; AllowMerchants trade 2 would come too early here";
  while (text.size() + remark.size() + keys.size() < size) text += remark;
  return text + keys;
}

void BM_LoadSettings(benchmark::State& run) {
  const QTemporaryDir dir;
  const QString path = dir.path() + "/bench.ksr";
  const QByteArray content = SettingsFile(run.range(0));
  if (!testing::WriteFile(path, content)) run.SkipWithError("cannot write the settings file");
  EditState state;
  for (auto _ : run) {
    SilentReporter reporter;
    LoadSettings(state, path, reporter);
    benchmark::DoNotOptimize(state.Effects);
    if (reporter.messages != 0 || state.Effects[25].Level != 0x1F) {
      run.SkipWithError("the settings file was not read");
    }
  }
  run.SetBytesProcessed(run.iterations() * content.size());
  run.SetComplexityN(content.size());
}
BENCHMARK(BM_LoadSettings)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

void BM_EncodeAllSites(benchmark::State& run) {
  EditState state;
  state.Image = testing::BuildImage(testing::RealisticPlan());
  state.ImageSize = static_cast<std::int32_t>(state.Image.size());
  SilentReporter reporter;
  if (!ScanCheckSites(state, reporter)) run.SkipWithError("the scan failed");
  for (EffectSetting& e : state.Effects) e.Level += 1;
  for (auto _ : run) {
    EncodeSettings(state);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EncodeAllSites);

}  // namespace
}  // namespace orvandel

BENCHMARK_MAIN();
