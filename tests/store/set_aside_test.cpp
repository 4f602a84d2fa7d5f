// The set-aside folder of the start-up repair: it is the store's own folder or nothing. Whatever
// else lies under its name (a link to someone's documents, a file, another user's folder) is
// refused and left exactly as it was, and an unreadable network that cannot be set aside stays
// in the store, out of its owner's generations, never removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "store/network_store.h"
#include "store/schema.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;
using store::NetworkStore;
using store_test::kOther;
using store_test::kOwner;

// What lies at `path`, whole: its kind, owner and mode, a link's target and what lies there,
// a folder's entries and their texts, a file's text.
std::string Describe(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "nothing\n";
  std::string text = "mode " + std::to_string(info.st_mode) + " uid " +
                     std::to_string(info.st_uid) + "\n";
  if (S_ISLNK(info.st_mode)) {
    const std::string target = fs::read_symlink(path).string();
    return text + "link to " + target + "\n" + Describe(target);
  }
  if (S_ISDIR(info.st_mode)) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) text += name + ": " + Describe(path + "/" + name);
    return text;
  }
  if (S_ISREG(info.st_mode)) {
    std::ifstream in(path);
    return text + std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
  }
  return text;
}

// A folder of `count` documents at `path`.
void MakeDocuments(const std::string& path, int count) {
  ASSERT_TRUE(fs::create_directories(path));
  for (int n = 0; n < count; ++n) {
    std::ofstream(path + "/document" + std::to_string(n) + ".txt") << "document " << n;
  }
}

bool Contains(const std::vector<std::string>& problems, const std::string& part) {
  return std::any_of(problems.begin(), problems.end(), [&](const std::string& problem) {
    return problem.find(part) != std::string::npos;
  });
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) text += problem + "\n";
  return text;
}

class SetAsideTest : public store_test::StoreTest {
 protected:
  // The store holds net1 .. net5 of the owner (net5 newest) and one network of another.
  void Fill() {
    Learn(kOther, "other");
    for (int n = 1; n <= 5; ++n) Learn(kOwner, "net" + std::to_string(n));
  }

  // Cuts the owner's network of `generation` to half its length; gives its path.
  std::string Damage(const char* owner, int32_t generation) {
    std::string path;
    {
      const platform::Result<store::FoundNetwork> found = store_->FindNetworkFile(owner, generation);
      if (found.ok()) path = found->path;
    }
    EXPECT_FALSE(path.empty()) << owner << " " << generation;
    if (!path.empty()) {
      EXPECT_EQ(::truncate(path.c_str(), off_t(fs::file_size(path) / 2)), 0);
    }
    return path;
  }

  // Starts the store again, as the server does; what its repair had to leave as it was.
  std::vector<std::string> Restart() {
    std::vector<std::string> problems;
    store_ = std::make_unique<NetworkStore>(directory_);
    EXPECT_TRUE(store_->PrepareStore(&problems).ok());
    return problems;
  }

  std::string Folder() const { return directory_ + "/" + NetworkStore::kSetAsideFolder; }
};

TEST_F(SetAsideTest, WhatIsNoFolderOfOursIsRefusedAndLeftAsItWas) {
  const struct {
    const char* what;
    std::function<void(const std::string& folder, const std::string& documents)> place;
  } kCases[] = {
      {"a link to a folder of documents",
       [](const std::string& folder, const std::string& documents) {
         MakeDocuments(documents, 30);
         fs::create_directory_symlink(documents, folder);
       }},
      {"a link to nowhere",
       [](const std::string& folder, const std::string& documents) {
         fs::create_directory_symlink(documents + "/gone", folder);
       }},
      {"a file", [](const std::string& folder,
                    const std::string&) { std::ofstream(folder) << "someone's notes"; }},
      {"a folder of another user",
       [](const std::string& folder, const std::string&) {
         MakeDocuments(folder, 30);
         ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
       }},
      {"a fifo",
       [](const std::string& folder, const std::string&) {
         ASSERT_EQ(::mkfifo(folder.c_str(), 0600), 0);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "a folder of another user" && ::geteuid() != 0) {
      continue;  // only root can give a folder away
    }
    fs::remove_all(directory_);
    const std::string documents = root_.PathOf("documents");
    fs::remove_all(documents);
    store_ = std::make_unique<NetworkStore>(directory_);
    ASSERT_TRUE(store_->PrepareStore().ok());
    Fill();
    c.place(Folder(), documents);
    const std::string before = Describe(Folder());

    // A start with nothing to set aside touches nothing there.
    std::vector<std::string> problems = Restart();
    EXPECT_EQ(Describe(Folder()), before);
    EXPECT_TRUE(Contains(problems, "the set-aside folder " + Folder())) << Joined(problems);

    // A damaged newest network stays where it lies, named, out of the generations: the next
    // readable network takes generation 0, at this start and the next.
    const std::string damaged = Damage(kOwner, 0);
    for (int start = 0; start < 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      problems = Restart();
      EXPECT_EQ(Describe(Folder()), before);
      EXPECT_TRUE(Contains(problems, "the set-aside folder " + Folder())) << Joined(problems);
      EXPECT_TRUE(Contains(problems, "the network " + damaged + " cannot be read"))
          << Joined(problems);
      EXPECT_TRUE(fs::exists(damaged));
      EXPECT_EQ(Lookup(kOther, 0), "other");
      if (start == 0) {
        for (int n = 0; n < 4; ++n) EXPECT_EQ(Lookup(kOwner, -n), "net" + std::to_string(4 - n));
        EXPECT_EQ(Lookup(kOwner, -4), std::string("error: ") + protocol::ERR_ENTRY_NOT_FOUND);
        // Learning goes on around it: it is never aged, nor removed as the oldest.
        Learn(kOwner, "net6");
        Learn(kOwner, "net7");
      } else {
        EXPECT_EQ(Lookup(kOwner, 0), "net7");
        EXPECT_EQ(Lookup(kOwner, -4), "net2");
      }
    }

    // Once the name is free, the next start sets the damaged network aside after all.
    const std::string documentsBefore = Describe(documents);
    fs::remove_all(Folder());  // a link goes, not what it points to
    EXPECT_EQ(Describe(documents), documentsBefore);
    problems = Restart();
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    EXPECT_FALSE(fs::exists(damaged));
    EXPECT_TRUE(fs::exists(Folder() + "/" + fs::path(damaged).filename().string()));
    EXPECT_EQ(Lookup(kOwner, 0), "net7");
  }
}

// What a start sets aside counts among the files kept: the folder never holds more.
TEST_F(SetAsideTest, TheFilesSetAsideAtAStartAreCountedAmongThoseKept) {
  Fill();
  ASSERT_TRUE(fs::create_directory(Folder()));
  for (size_t n = 0; n < NetworkStore::kSetAsideKept; ++n) {
    std::ofstream(Folder() + "/earlier" + std::to_string(n)) << "torn";
  }
  std::vector<std::string> damaged = {Damage(kOwner, 0), Damage(kOwner, -1), Damage(kOther, 0)};
  const std::vector<std::string> problems = Restart();
  EXPECT_TRUE(problems.empty()) << Joined(problems);
  EXPECT_EQ(size_t(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator())),
            NetworkStore::kSetAsideKept);
  for (const std::string& path : damaged) {
    EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(Folder() + "/" + fs::path(path).filename().string())) << path;
  }
  EXPECT_EQ(Lookup(kOwner, 0), "net3");
}

}  // namespace
