// The scanner, the patch writer and the settings file on images of at least
// 1,000,000 bytes: fuzz bytes fill the image and 26 sites are written into it
// where the input says. Decoding and encoding the decoded settings may change
// only the 78 site bytes, and decoding the result gives the same settings.
// Encoding any settings at all changes those 78 bytes and nothing else. Writing
// settings as a settings file and loading it gives back what the game gets, and
// encoding the loaded settings gives the very same image.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/edit_state.h"
#include "core/reporter.h"
#include "image/encoder.h"
#include "image/scanner.h"
#include "settings/settings_reader.h"
#include "settings/settings_writer.h"

#if !defined(__has_feature) || !__has_feature(address_sanitizer)
#error "the check that an encode writes only site bytes needs AddressSanitizer's poisoning"
#endif

namespace {

using orvandel::EditState;
using orvandel::EffectSetting;
using orvandel::kEffectCount;

class CountingReporter : public orvandel::Reporter {
 public:
  void Error(const QString&) override { ++errors; }
  void Information(const QString&) override { ++informations; }
  void Fail(const orvandel::Status&) override { ++errors; }
  int errors = 0;
  int informations = 0;
};

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The bytes an encode writes, relative to a site: the offset byte twice, the level.
constexpr std::array<int, 3> kWrittenAt{3, 6, 12};
// The 78 written bytes in effect order, kWrittenAt for each.
using SiteBytes = std::array<char, kEffectCount * kWrittenAt.size()>;

// How far the first site reaches when it lies near the start.
constexpr std::int32_t kNearFirstEnd = 8191;

void BuildImage(FuzzedDataProvider& in, QByteArray& image) {
  const std::int32_t size =
      orvandel::kMinImageSize + in.ConsumeIntegralInRange<std::int32_t>(0, 4096);
  // The scan tests every position before the first site, twice per input, so a
  // first site anywhere in the first search (as every input once had) costs two
  // scans of a quarter megabyte on average. One input in 32 goes far: anywhere,
  // to the last positions the first search tests, or with no site at all, which
  // scans the whole first search too. The rest put the first site in the first
  // 8 KiB, which still meets every phase of a filler (shorter than 4 KiB).
  const std::uint8_t reach = in.ConsumeIntegral<std::uint8_t>();
  const bool far = reach >= 248;
  std::int32_t first = 0;
  if (reach >= 254) {
    first = orvandel::kFirstSearchEnd - in.ConsumeIntegralInRange<std::int32_t>(0, 63);
  } else {
    first =
        in.ConsumeIntegralInRange<std::int32_t>(0, far ? orvandel::kFirstSearchEnd : kNearFirstEnd);
  }
  // Mostly all 26 sites; now and then fewer, so that a follow-on search fails.
  const int count = std::min<int>(kEffectCount, in.ConsumeIntegral<std::uint8_t>());
  const int siteCount = far ? count : std::max(1, count);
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
  // The rest of the input is the filler, taken straight into the image.
  image.resize(size);
  char* const bytes = image.data();
  const auto total = static_cast<std::size_t>(size);
  std::size_t filled = in.ConsumeData(bytes, std::min(in.remaining_bytes(), total));
  if (filled == 0) {
    std::memset(bytes, 0, total);
  } else {
    // Repeat the filler over the whole image, doubling the copied stretch.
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

// Scans `image` in a state that shares it (the scan only reads). The state
// keeps the image for checks on it; drop it before `image` is written to.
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

struct Span {
  qsizetype from = 0;
  qsizetype to = 0;
};

// Stretches of `image` (index size is its terminating zero) that stay open while
// `sites` are encoded: the 8-byte granules each site touches, which ASan can
// only poison whole, and the image's end, where it may not poison the last
// partial granule. Sorted and merged; fixed size, as allocations under ASan
// cost more than the rest of an encode.
class OpenSpans {
 public:
  OpenSpans(const QByteArray& image, const EditState& sites) {
    const auto base = reinterpret_cast<std::uintptr_t>(image.constData());
    const qsizetype end = image.size() + 1;
    std::array<Span, kMaxSpans> all{};
    for (int k = 0; k < kEffectCount; ++k) {
      const auto site = base + static_cast<std::uintptr_t>(sites.Effects[k].SitePos);
      const std::uintptr_t from = site & ~std::uintptr_t{7};
      const std::uintptr_t to = (site + orvandel::kSiteLength + 7) & ~std::uintptr_t{7};
      all[k] = {std::max<qsizetype>(0, static_cast<qsizetype>(from - base)),
                std::min(end, static_cast<qsizetype>(to - base))};
    }
    all[kEffectCount] = {std::max<qsizetype>(0, end - 16), end};
    std::sort(all.begin(), all.end(), [](Span a, Span b) { return a.from < b.from; });
    for (const Span s : all) {
      if (count_ > 0 && s.from <= spans_[count_ - 1].to) {
        spans_[count_ - 1].to = std::max(spans_[count_ - 1].to, s.to);
      } else {
        spans_[count_++] = s;
      }
    }
  }
  const Span* begin() const { return spans_.data(); }
  const Span* end() const { return spans_.data() + count_; }

  // Room for the bytes of all spans: 26 sites of at most three granules each,
  // and the end.
  static constexpr std::size_t kMaxBytes = kEffectCount * 24 + 16;

 private:
  static constexpr std::size_t kMaxSpans = kEffectCount + 1;
  std::array<Span, kMaxSpans> spans_{};
  std::size_t count_ = 0;
};

// Encodes `settings` into `image` itself, checks that only the 78 site bytes
// changed, lets `inspect` see the encoded image, puts the image back as it was
// and returns the 78 bytes the encode wrote. `image` must not be shared.
//
// Why a stray write anywhere is still caught: during the encode every byte of
// the image and its terminating zero is poisoned except the open spans, so ASan
// stops the run at any write (or read) of any other byte and names the writer.
// Within the open spans the 78 site bytes are put back and every byte compared
// with its value before the encode. A write that leaves the buffer moves or
// resizes it, which is checked, or crosses into a poisoned byte or a redzone.
template <typename Inspect>
SiteBytes EncodeChecked(const EditState& settings, QByteArray& image, Inspect&& inspect) {
  Check(image.isDetached(), "the image is shared; the encode would copy it");
  const qsizetype size = image.size();
  char* const bytes = image.data();
  const OpenSpans open(image, settings);
  std::array<char, OpenSpans::kMaxBytes> before{};
  std::size_t saved = 0;
  for (const Span s : open) {
    const auto n = static_cast<std::size_t>(s.to - s.from);
    Check(saved + n <= before.size(), "the open spans are larger than they can be");
    std::memcpy(before.data() + saved, bytes + s.from, n);
    saved += n;
  }
  SiteBytes original{};
  for (int k = 0; k < kEffectCount; ++k) {
    for (std::size_t j = 0; j < kWrittenAt.size(); ++j) {
      original[k * kWrittenAt.size() + j] = bytes[settings.Effects[k].SitePos + kWrittenAt[j]];
    }
  }

  EditState state;
  state.Layout24 = settings.Layout24;
  state.Effects = settings.Effects;
  state.ImageSize = settings.ImageSize;
  ASAN_POISON_MEMORY_REGION(bytes, static_cast<std::size_t>(size + 1));
  for (const Span s : open) ASAN_UNPOISON_MEMORY_REGION(bytes + s.from, s.to - s.from);
  state.Image.swap(image);
  orvandel::EncodeSettings(state);
  state.Image.swap(image);
  ASAN_UNPOISON_MEMORY_REGION(bytes, static_cast<std::size_t>(size + 1));
  Check(image.constData() == bytes && image.size() == size,
        "the encode moved or resized the image");

  SiteBytes written{};
  for (int k = 0; k < kEffectCount; ++k) {
    for (std::size_t j = 0; j < kWrittenAt.size(); ++j) {
      written[k * kWrittenAt.size() + j] = bytes[settings.Effects[k].SitePos + kWrittenAt[j]];
    }
  }
  inspect(static_cast<const QByteArray&>(image));
  Check(image.isDetached(), "the inspection kept a share of the image");
  for (int k = 0; k < kEffectCount; ++k) {
    for (std::size_t j = 0; j < kWrittenAt.size(); ++j) {
      bytes[settings.Effects[k].SitePos + kWrittenAt[j]] = original[k * kWrittenAt.size() + j];
    }
  }
  std::size_t at = 0;
  for (const Span s : open) {
    const auto n = static_cast<std::size_t>(s.to - s.from);
    Check(std::memcmp(bytes + s.from, before.data() + at, n) == 0,
          "the encode changed a byte outside the 78 site bytes");
    at += n;
  }
  return written;
}

SiteBytes EncodeChecked(const EditState& settings, QByteArray& image) {
  return EncodeChecked(settings, image, [](const QByteArray&) {});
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

// Writes `settings` as a settings file and loads it into a state whose fields
// and levels all differ at first: each effect must come back as the game gets
// it (a field outside land..trade is land, the level's low 8 bits), and encoding
// the loaded settings must give the image that encoding `settings` gave.
void CheckExportLoads(const EditState& settings, const std::string& title, const SiteBytes& encoded,
                      QByteArray& image) {
  const QByteArray text = orvandel::WriteSettingsText(
      settings.Effects, QByteArrayView(title.data(), static_cast<qsizetype>(title.size())));
  std::array<EffectSetting, kEffectCount> expected{};
  EditState loaded;
  loaded.Layout24 = settings.Layout24;
  loaded.ImageSize = settings.ImageSize;
  for (int k = 0; k < kEffectCount; ++k) {
    const EffectSetting& e = settings.Effects[k];
    const orvandel::ResearchField field =
        e.Field >= orvandel::kLand && e.Field <= orvandel::kTrade ? e.Field : orvandel::kLand;
    expected[k] = {field, e.Level & 0xFF, e.SitePos};
    loaded.Effects[k] = {(field + 1) % 4, ~expected[k].Level, e.SitePos};
  }
  orvandel::TakeSettingsText(loaded, text);
  Check(loaded.Effects == expected, "loading the written settings gives other settings");
  // Both encodes started from the same image and changed nothing but the same
  // 78 bytes, so equal site bytes mean equal images.
  Check(EncodeChecked(loaded, image) == encoded,
        "encoding the loaded settings gives another image");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The megabyte image lives from one run to the next: the page faults of a
  // fresh allocation would cost more than the whole run.
  static QByteArray image = [] {
    QByteArray bytes;
    bytes.reserve(orvandel::kMinImageSize + 4096);
    return bytes;
  }();
  FuzzedDataProvider in(data, size);
  // Settings for the second encode, taken before the filler takes the rest.
  std::array<std::pair<std::int32_t, std::int32_t>, kEffectCount> chosen{};
  for (auto& [field, level] : chosen) {
    field = in.ConsumeIntegralInRange<std::int32_t>(-2, 5);
    level = in.ConsumeIntegral<std::int32_t>();
  }
  const std::string title = in.ConsumeRandomLengthString(64);
  BuildImage(in, image);

  bool found = false;
  EditState decoded = Decode(image, found);
  if (!found) return 0;
  CheckDecodedSites(decoded);
  decoded.Image = QByteArray();

  const SiteBytes decodedBytes = EncodeChecked(decoded, image, [&](const QByteArray& encoded) {
    bool foundAgain = false;
    const EditState redecoded = Decode(encoded, foundAgain);
    Check(foundAgain, "the encoded image no longer scans");
    Check(redecoded.Effects == decoded.Effects && redecoded.Layout24 == decoded.Layout24,
          "decoding the encoded image gives other settings");
  });
  CheckExportLoads(decoded, title, decodedBytes, image);

  EditState edited = decoded;
  for (int k = 0; k < kEffectCount; ++k) {
    edited.Effects[k].Field = chosen[k].first;
    edited.Effects[k].Level = chosen[k].second;
  }
  const SiteBytes editedBytes = EncodeChecked(edited, image);
  for (int k = 0; k < kEffectCount; ++k) {
    const EffectSetting& e = edited.Effects[k];
    const auto offset = static_cast<char>(orvandel::OffsetFromField(edited, e.Field));
    const char* const site = editedBytes.data() + k * kWrittenAt.size();
    Check(site[0] == offset && site[1] == offset && site[2] == static_cast<char>(e.Level & 0xFF),
          "a site does not hold its encoded setting");
  }
  CheckExportLoads(edited, title, editedBytes, image);
  return 0;
}
