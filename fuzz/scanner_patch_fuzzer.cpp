// The scanner and the patch writer on images of at least 1,000,000 bytes: fuzz
// bytes fill the image and 26 sites are written into it where the input says.
// Decoding and encoding the decoded settings may change only the 78 site bytes,
// and decoding the result gives the same settings. Encoding any settings at all
// changes those 78 bytes and nothing else.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/edit_state.h"
#include "core/reporter.h"
#include "image/encoder.h"
#include "image/scanner.h"

namespace {

using orvandel::EditState;
using orvandel::kEffectCount;

class CountingReporter : public orvandel::Reporter {
 public:
  void Error(const QString&) override { ++errors; }
  void Information(const QString&) override { ++informations; }
  int errors = 0;
  int informations = 0;
};

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The megabyte buffers live from one run to the next: the page faults of fresh
// allocations would cost more than the whole run.
struct Buffers {
  QByteArray image;
  QByteArray work;
};

void BuildImage(FuzzedDataProvider& in, QByteArray& image) {
  const std::int32_t size =
      orvandel::kMinImageSize + in.ConsumeIntegralInRange<std::int32_t>(0, 4096);
  const std::int32_t first = in.ConsumeIntegralInRange<std::int32_t>(0, orvandel::kFirstSearchEnd);
  // Mostly all 26 sites; now and then fewer, so that a follow-on search fails.
  const int siteCount = std::min<int>(kEffectCount, in.ConsumeIntegral<std::uint8_t>());
  std::array<std::int32_t, kEffectCount> positions{};
  positions[0] = first;
  for (int k = 1; k < kEffectCount; ++k) {
    positions[k] = positions[k - 1] + in.ConsumeIntegralInRange<std::int32_t>(
                                          orvandel::kNextSiteMinGap, orvandel::kNextSiteMaxGap);
  }
  std::array<std::array<std::uint8_t, 4>, kEffectCount> free{};  // +0, +3, +6, +12
  for (auto& site : free) {
    for (auto& b : site) b = in.ConsumeIntegral<std::uint8_t>();
  }
  const std::vector<char> filler = in.ConsumeRemainingBytes<char>();

  image.resize(size);
  char* const bytes = image.data();
  const auto total = static_cast<std::size_t>(size);
  if (filler.empty()) {
    std::memset(bytes, 0, total);
  } else {
    // Repeat the filler over the whole image, doubling the copied stretch.
    std::size_t filled = std::min(filler.size(), total);
    std::memcpy(bytes, filler.data(), filled);
    while (filled < total) {
      const std::size_t n = std::min(filled, total - filled);
      std::memcpy(bytes + filled, bytes, n);
      filled += n;
    }
  }
  for (int k = 0; k < siteCount; ++k) bytes[positions[k]] = static_cast<char>(free[k][0]);
  for (int k = 0; k < siteCount; ++k) {
    const std::array<std::uint8_t, 12> site{0x8B, 0x41, free[k][1], 0x83, 0xC1, free[k][2],
                                            0xFF, 0x50, 0x34,       0x83, 0xF8, free[k][3]};
    std::memcpy(bytes + positions[k] + 1, site.data(), site.size());
  }
}

// Scans `image` in a state that shares it (the scan only reads).
EditState Decode(const QByteArray& image, bool& found) {
  EditState state;
  state.Image = image;
  state.ImageSize = static_cast<std::int32_t>(image.size());
  CountingReporter reporter;
  found = orvandel::ScanCheckSites(state, reporter);
  Check(reporter.errors == (found ? 0 : 1) && reporter.informations == 0,
        "a scan shows exactly one message when it fails and none otherwise");
  Check(state.Image.constData() == image.constData(), "the scan wrote to the image");
  return state;
}

// Encodes `settings` into a copy of `image` held in `work`.
void Encode(const EditState& settings, const QByteArray& image, QByteArray& work) {
  EditState state;
  state.Layout24 = settings.Layout24;
  state.Effects = settings.Effects;
  state.ImageSize = settings.ImageSize;
  work.resize(image.size());
  std::memcpy(work.data(), image.constData(), static_cast<std::size_t>(image.size()));
  state.Image.swap(work);
  orvandel::EncodeSettings(state);
  state.Image.swap(work);
}

// `after` equals `before` except at the 78 site bytes.
void CheckOnlySiteBytesChanged(const QByteArray& before, const QByteArray& after,
                               const EditState& sites) {
  Check(after.size() == before.size(), "the encode changed the image size");
  std::vector<qsizetype> siteBytes;
  for (const auto& e : sites.Effects) {
    for (const int at : {3, 6, 12}) siteBytes.push_back(e.SitePos + at);
  }
  siteBytes.push_back(before.size());
  std::sort(siteBytes.begin(), siteBytes.end());
  qsizetype from = 0;
  for (const qsizetype to : siteBytes) {
    Check(std::memcmp(before.constData() + from, after.constData() + from,
                      static_cast<std::size_t>(to - from)) == 0,
          "the encode changed a byte outside the 78 site bytes");
    from = to + 1;
  }
}

void CheckDecodedSites(const EditState& decoded) {
  std::int32_t previous = 0;
  for (int k = 0; k < kEffectCount; ++k) {
    const auto& e = decoded.Effects[k];
    Check(orvandel::IsCheckSiteAt(decoded, e.SitePos), "a decoded site does not match");
    Check(e.Field >= 0 && e.Field <= 3 && e.Level >= 0 && e.Level <= 255,
          "a decoded setting is out of range");
    Check(k == 0 ? e.SitePos <= orvandel::kFirstSearchEnd
                 : e.SitePos - previous >= orvandel::kNextSiteMinGap &&
                       e.SitePos - previous <= orvandel::kNextSiteMaxGap,
          "a decoded site lies outside its search range");
    previous = e.SitePos;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Buffers buffers;
  FuzzedDataProvider in(data, size);
  // Settings for the second encode, taken before the filler takes the rest.
  std::array<std::pair<std::int32_t, std::int32_t>, kEffectCount> chosen{};
  for (auto& [field, level] : chosen) {
    field = in.ConsumeIntegralInRange<std::int32_t>(-2, 5);
    level = in.ConsumeIntegral<std::int32_t>();
  }
  BuildImage(in, buffers.image);
  const QByteArray& image = buffers.image;

  bool found = false;
  EditState decoded = Decode(image, found);
  if (!found) return 0;
  CheckDecodedSites(decoded);

  Encode(decoded, image, buffers.work);
  CheckOnlySiteBytesChanged(image, buffers.work, decoded);
  {
    bool foundAgain = false;
    const EditState redecoded = Decode(buffers.work, foundAgain);
    Check(foundAgain, "the encoded image no longer scans");
    Check(redecoded.Effects == decoded.Effects && redecoded.Layout24 == decoded.Layout24,
          "decoding the encoded image gives other settings");
  }

  EditState edited = decoded;
  for (int k = 0; k < kEffectCount; ++k) {
    edited.Effects[k].Field = chosen[k].first;
    edited.Effects[k].Level = chosen[k].second;
  }
  Encode(edited, image, buffers.work);
  CheckOnlySiteBytesChanged(image, buffers.work, edited);
  for (const auto& e : edited.Effects) {
    const auto offset = static_cast<char>(orvandel::OffsetFromField(edited, e.Field));
    Check(buffers.work[e.SitePos + 3] == offset && buffers.work[e.SitePos + 6] == offset &&
              buffers.work[e.SitePos + 12] == static_cast<char>(e.Level & 0xFF),
          "a site does not hold its encoded setting");
  }
  return 0;
}
