/*
 * Finds the regular files of one directory whose extended attributes satisfy a predicate. Pushed
 * terms are stored unjudged; Fetch compiles them into a tree of nodes and lists the directory, and
 * GetNextEntry then evaluates the tree against one listed file after another until one matches.
 * Attribute values are read on demand into slots, which all nodes naming the same attribute share.
 * SetVolume has to come before Fetch, and Fetch before GetNextEntry. The query directory is
 * process-wide and guarded by a mutex, whereas a Query has no lock of its own.
 */
#include "platform/core/query.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/core/attribute_io.h"
#include "platform/core/volume_directory.h"

namespace platform {

namespace {

struct QueryDirectoryValue {
  std::mutex lock;
  std::string directory;
};

// The language makes the initialization of a local static thread-safe, so threads may race to the
// first call.
QueryDirectoryValue& QueryDirectoryStore() {
  // Never destroyed: detached worker threads may still use it while the process exits.
  static QueryDirectoryValue* const value = new QueryDirectoryValue;
  return *value;
}

// Asks the file system itself: reading an attribute that nobody wrote answers "no such
// attribute" where user attributes exist and "not supported" where they do not.
class SystemFileSystem : public AttributeFileSystem {
 public:
  bool SupportsUserAttributes(const std::string& directory) const override {
    // A null buffer of size 0 asks only for the length of the value. Any error but ENOTSUP counts
    // as support, even that of a directory that does not exist.
    if (::getxattr(directory.c_str(), "user.cogitron.probe", nullptr, 0) >= 0) return true;
    return errno != ENOTSUP;
  }
};

// One pushed term, kept as pushed until Fetch compiles the predicate.
struct Term {
  enum class Kind { kAttribute, kInt32, kInt64, kString, kOperator } kind;
  std::string text;  // attribute name or string value
  int64_t number = 0;
  bool case_insensitive = false;
  query_op op = query_op::B_EQ;
};

// A node of the compiled predicate. Leaves are attributes or values; comparisons and AND
// are inner nodes.
struct Node {
  enum class Kind { kAttribute, kValue, kEqual, kLessOrEqual, kAnd } kind = Kind::kValue;
  // Indexes into State::nodes, not pointers, so they stay valid while that vector grows; -1 in
  // leaves.
  int left = -1, right = -1;
  int slot = -1;                  // attributes: index into the attribute slots
  type_code type = 0;             // values
  std::vector<std::byte> bytes;   // values: int32/int64 in host order, string without NUL
  bool case_insensitive = false;  // string values

  // Tells nodes that are true or false from nodes that carry a value; Compile uses it to refuse
  // predicates that mix them up.
  bool IsCondition() const {
    return kind == Kind::kEqual || kind == Kind::kLessOrEqual || kind == Kind::kAnd;
  }
};

// An operand of a comparison as seen for one file.
struct Operand {
  type_code type = 0;
  // Borrowed from a node or from an attribute slot, so it holds only until that slot is read again
  // for another file.
  std::span<const std::byte> bytes;
  bool case_insensitive = false;
};

// Only A to Z change. Bytes of other characters pass as they are, so accented letters that differ
// in case stay different.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// -1, 0 or 1 as `a` sorts before, with or after `b`.
int CompareOperands(const Operand& a, const Operand& b) {
  // Needs operands of one type, which Matches checks, and integers of full length, which OperandOf
  // checks. The copies avoid reading an integer from an address that may not be aligned for it.
  if (a.type == B_INT32_TYPE || a.type == B_INT64_TYPE) {
    int64_t x = 0, y = 0;
    if (a.type == B_INT32_TYPE) {
      int32_t x32, y32;
      std::memcpy(&x32, a.bytes.data(), 4);
      std::memcpy(&y32, b.bytes.data(), 4);
      x = x32;
      y = y32;
    } else {
      std::memcpy(&x, a.bytes.data(), 8);
      std::memcpy(&y, b.bytes.data(), 8);
    }
    // Compared, not subtracted, since the difference of two int64 values can overflow.
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // One case-insensitive side is enough to fold both. Types other than the two integers are
  // compared here byte by byte.
  const bool fold = a.case_insensitive || b.case_insensitive;
  const size_t common = std::min(a.bytes.size(), b.bytes.size());
  for (size_t i = 0; i < common; ++i) {
    char x = char(a.bytes[i]), y = char(b.bytes[i]);
    if (fold) {
      x = FoldAscii(x);
      y = FoldAscii(y);
    }
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is signed.
    if (x != y) return (unsigned char)x < (unsigned char)y ? -1 : 1;
  }
  // With equal beginnings the shorter one sorts first: "ab" before "abc".
  return a.bytes.size() < b.bytes.size() ? -1 : (a.bytes.size() > b.bytes.size() ? 1 : 0);
}

}  // namespace

void SetQueryDirectory(std::string directory) {
  QueryDirectoryValue& value = QueryDirectoryStore();
  std::lock_guard guard(value.lock);
  value.directory = std::move(directory);
}

std::string QueryDirectory() {
  QueryDirectoryValue& value = QueryDirectoryStore();
  // The returned copy is made while the lock is held, so a concurrent SetQueryDirectory cannot
  // change it.
  std::lock_guard guard(value.lock);
  return value.directory;
}

const AttributeFileSystem& SystemAttributeFileSystem() {
  // Never destroyed: detached worker threads may still use it while the process exits.
  static const SystemFileSystem* const system = new SystemFileSystem;
  return *system;
}

status_t Entry::GetPath(std::string* path) const {
  if (path_.empty()) return B_ENTRY_NOT_FOUND;
  if (path != nullptr) *path = path_;
  return B_OK;
}

status_t Entry::GetName(std::string* name) const {
  if (path_.empty()) return B_ENTRY_NOT_FOUND;
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  // "/a/b.txt" gives "b.txt".
  if (name != nullptr) *name = path_.substr(path_.find_last_of('/') + 1);
  return B_OK;
}

struct Query::State {
  explicit State(const AttributeFileSystem& file_system) : fs(file_system) {}

  const AttributeFileSystem& fs;
  std::vector<Term> terms;

  // The volume, as SetVolume left it.
  bool volume_set = false;
  dev_t device = -1;
  status_t volume_status = B_BAD_VALUE;

  // The started query.
  bool started = false;
  std::vector<Node> nodes;
  int root = -1;
  std::vector<std::string> slot_xattr_names;  // "user.<name>" of each attribute slot
  // A snapshot taken by Fetch: files created later are not seen until the next Fetch.
  std::vector<std::string> file_names;        // regular files to look at, in directory order
  size_t next_file = 0;
  std::string path;                           // "<directory>/" followed by the current name

  // Attributes of the current file, read when the predicate first needs them.
  std::vector<StoredAttribute> slot_values;
  std::vector<int8_t> slot_state;  // 0 unread, 1 read, -1 missing or unreadable

  status_t Compile();
  status_t ListFiles(const std::string& directory);
  bool Matches(int node);
  bool OperandOf(int node, Operand* operand);
};

// Runs the terms over a stack of node indexes. For attribute a, int32 5, B_EQ the leaves become
// nodes 0 and 1; the operator pops both and becomes node 2 with left 0 and right 1, leaving 2
// alone on the stack.
status_t Query::State::Compile() {
  nodes.clear();
  slot_xattr_names.clear();
  std::vector<std::string> slot_names;
  std::vector<int> stack;
  for (const Term& term : terms) {
    Node node;
    switch (term.kind) {
      case Term::Kind::kAttribute: {
        if (term.text.empty()) return B_BAD_VALUE;
        node.kind = Node::Kind::kAttribute;
        const auto known = std::find(slot_names.begin(), slot_names.end(), term.text);
        // For a new name this is the current size, exactly the index that push_back then fills. It
        // must be computed first, since push_back may invalidate `known`.
        node.slot = int(known - slot_names.begin());
        if (known == slot_names.end()) slot_names.push_back(term.text);
        break;
      }
      case Term::Kind::kInt32: {
        node.kind = Node::Kind::kValue;
        node.type = B_INT32_TYPE;
        // Loses nothing: PushInt32 stored a 32-bit value in the wider number.
        const int32_t value = int32_t(term.number);
        node.bytes.resize(4);
        std::memcpy(node.bytes.data(), &value, 4);
        break;
      }
      case Term::Kind::kInt64:
        node.kind = Node::Kind::kValue;
        node.type = B_INT64_TYPE;
        node.bytes.resize(8);
        std::memcpy(node.bytes.data(), &term.number, 8);
        break;
      case Term::Kind::kString:
        node.kind = Node::Kind::kValue;
        node.type = B_STRING_TYPE;
        node.bytes.resize(term.text.size());
        std::memcpy(node.bytes.data(), term.text.data(), term.text.size());
        node.case_insensitive = term.case_insensitive;
        break;
      case Term::Kind::kOperator: {
        if (stack.size() < 2) return B_BAD_VALUE;
        // The operand pushed last is the right one, so a, 5, B_LE means a <= 5.
        node.right = stack.back();
        stack.pop_back();
        node.left = stack.back();
        stack.pop_back();
        const bool conditions = nodes[size_t(node.left)].IsCondition() &&
                                nodes[size_t(node.right)].IsCondition();
        const bool operands = !nodes[size_t(node.left)].IsCondition() &&
                              !nodes[size_t(node.right)].IsCondition();
        switch (term.op) {
          case query_op::B_EQ: node.kind = Node::Kind::kEqual; break;
          case query_op::B_LE: node.kind = Node::Kind::kLessOrEqual; break;
          case query_op::B_AND: node.kind = Node::Kind::kAnd; break;
          default: return B_BAD_VALUE;
        }
        // AND joins two conditions, and a comparison takes two operands. OperandOf relies on this:
        // it treats whatever is not a value as an attribute with a valid slot.
        if (node.kind == Node::Kind::kAnd ? !conditions : !operands) return B_BAD_VALUE;
        break;
      }
    }
    // Children are stored before their parent, so links only lead to smaller indexes and the
    // recursion in Matches ends.
    nodes.push_back(std::move(node));
    stack.push_back(int(nodes.size() - 1));
  }
  // One condition must remain. An empty predicate, a lone attribute and two comparisons without an
  // AND all fail here.
  if (stack.size() != 1 || !nodes[size_t(stack[0])].IsCondition()) return B_BAD_VALUE;
  root = stack[0];
  for (const std::string& name : slot_names) slot_xattr_names.push_back(ExtendedAttributeName(name));
  slot_values.resize(slot_names.size());
  slot_state.assign(slot_names.size(), 0);
  return B_OK;
}

status_t Query::State::ListFiles(const std::string& directory) {
  file_names.clear();
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return StatusFromErrno(errno);
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    bool regular = entry->d_type == DT_REG;
    // Some file systems do not report the type in the directory entry. The fallback does not
    // follow symbolic links, so a link is left out here just as it is when the type is known.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      regular = ::fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    }
    if (regular) file_names.emplace_back(name);
  }
  ::closedir(dir);
  path = directory;
  // GetNextEntry appends bare names to this prefix: "/store" becomes "/store/", while "/" stays as
  // it is.
  if (path.empty() || path.back() != '/') path.push_back('/');
  return B_OK;
}

// False means there is nothing to compare for this file, which Matches turns into no match.
bool Query::State::OperandOf(int index, Operand* operand) {
  const Node& node = nodes[size_t(index)];
  if (node.kind == Node::Kind::kValue) {
    *operand = Operand{node.type, node.bytes, node.case_insensitive};
    return true;
  }
  const size_t slot = size_t(node.slot);
  // A failed read is remembered as -1, so other comparisons of the same attribute do not try again
  // for this file.
  if (slot_state[slot] == 0) {
    slot_state[slot] = slot_values[slot].ReadFrom(path, slot_xattr_names[slot]) == B_OK ? 1 : -1;
  }
  if (slot_state[slot] < 0) return false;
  const StoredAttribute& stored = slot_values[slot];
  std::span<const std::byte> value = stored.Value();
  // CompareOperands copies 4 or 8 bytes without looking at the length, so stored integers of any
  // other length must be stopped here.
  switch (stored.Type()) {
    case B_INT32_TYPE:
      if (value.size() != 4) return false;
      break;
    case B_INT64_TYPE:
      if (value.size() != 8) return false;
      break;
    case B_STRING_TYPE:
      // The stored value holds the text and its terminating NUL. Only that last NUL goes: a
      // text with a NUL inside is compared whole and never equals the text before its NUL.
      if (!value.empty() && value.back() == std::byte{0}) value = value.first(value.size() - 1);
      break;
    default: break;
  }
  *operand = Operand{stored.Type(), value, false};
  return true;
}

bool Query::State::Matches(int index) {
  const Node& node = nodes[size_t(index)];
  // When the left side fails, the right side is not evaluated and its attributes are not read.
  if (node.kind == Node::Kind::kAnd) return Matches(node.left) && Matches(node.right);
  Operand left, right;
  if (!OperandOf(node.left, &left) || !OperandOf(node.right, &right)) return false;
  // Types are not converted: a pushed int32 5 does not match a stored int64 5.
  if (left.type != right.type) return false;
  const int order = CompareOperands(left, right);
  return node.kind == Node::Kind::kEqual ? order == 0 : order <= 0;
}

Query::Query() : Query(SystemAttributeFileSystem()) {}
Query::Query(const AttributeFileSystem& fs) : state_(std::make_unique<State>(fs)) {}
// The moves and the destructor are defined here because State is complete only in this file, and
// unique_ptr needs that to delete it.
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;
Query::~Query() = default;

void Query::Clear() {
  // Refers to the caller's object, not to the state, so it outlives the replacement below.
  const AttributeFileSystem& fs = state_->fs;
  state_ = std::make_unique<State>(fs);
}

status_t Query::SetVolume(const Volume& volume) {
  State& s = *state_;
  s.volume_set = true;
  s.device = volume.Device();
  // Changing the volume ends a running query; GetNextEntry finds nothing until Fetch succeeds
  // again. The outcome is kept in volume_status, which Fetch returns if it is an error.
  s.started = false;
  if (s.device < 0) return s.volume_status = B_BAD_VALUE;
  const std::string directory = DirectoryOnDevice(s.device, QueryDirectory());
  if (directory.empty()) return s.volume_status = B_ENTRY_NOT_FOUND;
  if (!s.fs.SupportsUserAttributes(directory)) return s.volume_status = B_NOT_ALLOWED;
  return s.volume_status = B_OK;
}

void Query::PushAttr(std::string_view name) {
  state_->terms.push_back(Term{Term::Kind::kAttribute, std::string(name)});
}

void Query::PushInt32(int32_t value) {
  state_->terms.push_back(Term{Term::Kind::kInt32, {}, value});
}

void Query::PushInt64(int64_t value) {
  state_->terms.push_back(Term{Term::Kind::kInt64, {}, value});
}

void Query::PushString(std::string_view value, bool caseInsensitive) {
  state_->terms.push_back(Term{Term::Kind::kString, std::string(value), 0, caseInsensitive});
}

void Query::PushOp(query_op op) {
  state_->terms.push_back(Term{Term::Kind::kOperator, {}, 0, false, op});
}

// The terms are kept, so another call restarts the same query with a fresh listing. `started` is
// set last, which leaves the query unstarted after any error.
status_t Query::Fetch() {
  State& s = *state_;
  s.started = false;
  s.file_names.clear();
  s.next_file = 0;
  if (!s.volume_set) return B_BAD_VALUE;
  if (s.volume_status != B_OK) return s.volume_status;
  if (const status_t compiled = s.Compile(); compiled != B_OK) return compiled;
  const std::string directory = QueryDirectory();
  // Files are only found on the volume of the query directory; elsewhere the query runs
  // and finds nothing.
  if (!directory.empty() && dev_for_path(directory) == s.device) {
    if (const status_t listed = s.ListFiles(directory); listed != B_OK) return listed;
  }
  s.started = true;
  return B_OK;
}

status_t Query::GetNextEntry(Entry* entry) {
  if (entry == nullptr) return B_BAD_VALUE;
  State& s = *state_;
  if (!s.started) return B_ENTRY_NOT_FOUND;
  // Between calls `path` holds only the directory prefix. Each name is appended and cut off again
  // on both ways out; otherwise the next name would land behind the previous one.
  const size_t directory_length = s.path.size();
  while (s.next_file < s.file_names.size()) {
    // The position moves on before the file is judged, so each listed name is tried once per
    // Fetch.
    const std::string& name = s.file_names[s.next_file++];
    s.path.append(name);
    // Marks all slots unread, or this file would be judged by the attributes of the one before it.
    std::fill(s.slot_state.begin(), s.slot_state.end(), int8_t(0));
    const bool matches = s.Matches(s.root);
    if (matches) {
      *entry = Entry(s.path);
      s.path.resize(directory_length);
      return B_OK;
    }
    s.path.resize(directory_length);
  }
  return B_ENTRY_NOT_FOUND;
}

}  // namespace platform
