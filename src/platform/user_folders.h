// The user's own folders: making a settings folder and its first files for `wendalore --init`.
// Nothing that exists is ever replaced, and no link another user could have put in the way is
// followed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace wendalore {

enum class MakeOutcome {
  kMade,     // it was not there and now is
  kKept,     // something of that name was there already and is left as it was
  kRefused,  // it is not there and was not made; `why` says what stood in the way
};

struct MakeResult {
  MakeOutcome outcome = MakeOutcome::kRefused;
  std::string why;  // for kRefused, in the user's words
};

class FolderMaker {
 public:
  FolderMaker() = default;
  FolderMaker(const FolderMaker&) = delete;
  FolderMaker& operator=(const FolderMaker&) = delete;
  virtual ~FolderMaker() = default;
  // Makes the folder at the absolute `path`, and any missing folder above it, private to the
  // user. Every folder on the way must belong to the user or to root, and a link on the way is
  // followed only when it is the user's or root's own. kKept when the folder was there.
  virtual MakeResult MakeFolder(const std::string& path) = 0;
  // Creates the file at the absolute `path` holding `bytes`, whole or not at all, in a folder
  // reached as MakeFolder reaches one (none is made). kKept when any entry of that name,
  // a link included, is there already: it is never written through or replaced.
  virtual MakeResult MakeFile(const std::string& path, std::string_view bytes) = 0;
};

std::unique_ptr<FolderMaker> CreatePosixFolderMaker();

}  // namespace wendalore
