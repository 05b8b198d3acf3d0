/*
 * Opens a real system library through SharedLibrary, binds its functions by name and checks how
 * failures are told. It uses zlib, so libz.so.1 must be installed where the tests run.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace wendalore {
namespace {

TEST(SharedLibrary, BindsWhatTheLibraryHasAndSaysWhatItLacks) {
  ErrorOr<SharedLibrary> opened = SharedLibrary::Open("libz.so.1");
  ASSERT_TRUE(opened.ok()) << opened.reason();
  SharedLibrary library = opened.release_value();
  const char* (*version)() = nullptr;
  ASSERT_TRUE(library.Bind(version, "zlibVersion"));
  // Calling through the pointer shows that it was really bound, not only reported so.
  EXPECT_EQ(version()[0], '1');
  void (*none)() = nullptr;
  EXPECT_FALSE(library.Bind(none, "wendalore_no_such_call"));
  EXPECT_EQ(none, nullptr);

  // A moved-from handle binds nothing and closes nothing.
  SharedLibrary moved = std::move(library);
  const char* (*again)() = nullptr;
  EXPECT_TRUE(moved.Bind(again, "zlibVersion"));
  EXPECT_FALSE(library.Bind(again, "zlibVersion"));  // NOLINT(bugprone-use-after-move)
}

TEST(SharedLibrary, AMissingLibraryIsAReasonNamingIt) {
  const ErrorOr<SharedLibrary> opened = SharedLibrary::Open("libwendalore-none.so.9");
  ASSERT_FALSE(opened.ok());
  // Searching backwards from position 0 can match at the start only, so the loader's own words
  // after the colon stay open.
  EXPECT_EQ(opened.reason().rfind("the library libwendalore-none.so.9 could not be loaded: ", 0),
            0u)
      << opened.reason();
}

}  // namespace
}  // namespace wendalore
