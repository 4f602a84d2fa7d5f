// The XDG folders: the kind's variable when it holds an absolute path, else the default under
// HOME, else the default from the root.
#include "platform/core/xdg_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

// Sets (or unsets, with nullopt) an environment variable for the scope, then puts it back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* kept = std::getenv(name)) kept_ = kept;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (kept_)
      ::setenv(name_, kept_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> kept_;
};

struct KindCase {
  XdgKind kind;
  const char* variable;
  const char* under_home;
};

TEST(XdgDir, FollowsTheKindsVariableThenHomeThenTheRoot) {
  const KindCase kinds[] = {
      {XdgKind::kData, "XDG_DATA_HOME", "/.local/share"},
      {XdgKind::kConfig, "XDG_CONFIG_HOME", "/.config"},
      {XdgKind::kState, "XDG_STATE_HOME", "/.local/state"},
      {XdgKind::kCache, "XDG_CACHE_HOME", "/.cache"},
  };
  const struct {
    const char* what;
    std::optional<std::string> variable;
    std::optional<std::string> home;
    std::string folder;  // "<under_home>" stands for the kind's default under HOME
  } cases[] = {
      {"an absolute variable", "/x/kind", "/home/ada", "/x/kind/clavito"},
      {"no variable", std::nullopt, "/home/ada", "/home/ada<under_home>/clavito"},
      {"an empty variable", "", "/home/ada", "/home/ada<under_home>/clavito"},
      {"a relative variable", "x/kind", "/home/ada", "/home/ada<under_home>/clavito"},
      {"no HOME", std::nullopt, std::nullopt, "<under_home>/clavito"},
      {"an empty HOME", std::nullopt, "", "<under_home>/clavito"},
  };
  for (const KindCase& kind : kinds) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.variable) + ", " + c.what);
      const ScopedVariable variable(kind.variable, c.variable);
      const ScopedVariable home("HOME", c.home);
      std::string folder = c.folder;
      if (const std::size_t at = folder.find("<under_home>"); at != std::string::npos)
        folder.replace(at, std::string("<under_home>").size(), kind.under_home);
      EXPECT_EQ(XdgDir(kind.kind, "clavito"), folder);
    }
  }
}

}  // namespace
}  // namespace platform
