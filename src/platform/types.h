// The small set of platform value types the system is written in terms of.
#pragma once

#include <cstdint>

namespace wendalore {

// 0x00BBGGRR: red in the low byte, then green, then blue, top byte 0.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int red, int green, int blue) {
  return static_cast<COLORREF>(red & 255) | (static_cast<COLORREF>(green & 255) << 8) |
         (static_cast<COLORREF>(blue & 255) << 16);
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 255); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 255); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 255); }

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Broken-down local time.
struct SYSTEMTIME {
  std::uint16_t wYear = 0;       // the full year
  std::uint16_t wMonth = 0;      // 1 January ... 12 December
  std::uint16_t wDayOfWeek = 0;  // 0 Sunday ... 6 Saturday
  std::uint16_t wDay = 0;        // of the month, from 1
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// Text-drawing flags.
constexpr std::uint32_t DT_LEFT = 0x0;
constexpr std::uint32_t DT_CENTER = 0x1;
constexpr std::uint32_t DT_RIGHT = 0x2;
constexpr std::uint32_t DT_TOP = 0x0;
constexpr std::uint32_t DT_VCENTER = 0x4;
constexpr std::uint32_t DT_BOTTOM = 0x8;
constexpr std::uint32_t DT_SINGLELINE = 0x20;
constexpr std::uint32_t DT_CALCRECT = 0x400;

}  // namespace wendalore
