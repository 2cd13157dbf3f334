// Checks the shell's includes against its declared graph of subsystem targets (Graph.cmake),
// reading what the compiler itself reports: the dependency file of every object (-MD), kept
// beside the object by keep-depfile. So a climb through "..", an include in angle brackets and
// a header found through any include path all count, as the compiler resolved them.
//
//   wrenhold_graph_check <graph file> <stamp>
//
// For each object of target X:
//  - each include of a file of the tree that the object read (the source or one of its headers,
//    by the include lines of that file, matched against the files the compiler reports) must
//    stay inside the includer's target or reach a target that the includer's target declares;
//  - a header of the tree that the object read but no include line accounts for (a macro
//    include, an unusual include path) must belong to X or a target X reaches through the
//    graph.
// The declared graph must have no cycle. A header that no source includes is in no dependency
// file; it is checked by its own include lines, resolved from its folder and from the source
// root as the compiler would, since nothing compiles it. A failure names the including file, the
// included one and both targets, and leaves the stamp unwritten so the link of the library waits.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
  std::string text;
  bool angled = false;
};

struct Target {
  std::vector<std::string> dirs;  // relative to the source root
  std::vector<std::string> uses;
  std::vector<std::string> objects;
  std::vector<std::string> headers;
};

struct Use {  // one include that makes a use between two targets
  std::string from, to;
};

struct Graph {
  fs::path root, binary;
  std::map<std::string, Target> targets;
};

bool Under(const std::string& path, const std::string& dir) {
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         path[dir.size()] == '/';
}

class Checker {
 public:
  explicit Checker(Graph graph) : g_(std::move(graph)) {
    rootText_ = g_.root.string();
    binaryText_ = g_.binary.string();
    for (auto& [name, t] : g_.targets)
      for (auto& d : t.dirs) dirs_.emplace_back(d, name);
    // Longest folder first, so widgets/kit wins over widgets.
    std::sort(dirs_.begin(), dirs_.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  }

  // Checks everything; writes the stamp only when nothing is wrong.
  int Run(const std::string& stamp) {
    CheckCycles();
    for (auto& [name, t] : g_.targets)
      for (auto& object : t.objects) CheckObject(name, object);
    for (auto& [name, t] : g_.targets)
      for (auto& header : t.headers) CheckUnreadHeader(Canonical(header));
    ReportCycles();
    if (!errors_.empty()) {
      std::cerr << "The shell's includes break its declared graph (the wrenhold_subsystem lines "
                   "of CMakeLists.txt):\n";
      for (auto& e : errors_) std::cerr << "  " << e << "\n";
      return 1;
    }
    std::ofstream(stamp) << "ok\n";
    return 0;
  }

 private:
  // The tree's relative path of a canonical path, or empty for files outside it (the system's,
  // the build folder's generated sources).
  std::string TreePath(const std::string& canonical) const {
    if (!Under(canonical, rootText_) || Under(canonical, binaryText_)) return {};
    return canonical.substr(rootText_.size() + 1);
  }

  // The target that owns a file of the tree; empty for a file of no target (tests/, tools/).
  std::string Owner(const std::string& relative) const {
    for (auto& [dir, name] : dirs_)
      if (Under(relative, dir)) return name;
    return {};
  }

  std::string Canonical(const std::string& path) {
    auto found = canonical_.find(path);
    if (found != canonical_.end()) return found->second;
    fs::path p(path);
    if (p.is_relative()) p = g_.binary / p;
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    std::string text = ec ? p.lexically_normal().string() : c.string();
    canonical_.emplace(path, text);
    return text;
  }

  const std::vector<Include>& Includes(const std::string& canonical) {
    auto found = includes_.find(canonical);
    if (found != includes_.end()) return found->second;
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> list;
    std::ifstream in(canonical);
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
      if (text.find("include") != std::string::npos && std::regex_search(text, m, line))
        list.push_back({m[2].str(), m[1].str() == "<"});
    return includes_.emplace(canonical, std::move(list)).first->second;
  }

  // Where the compiler looks for an include of `from`: its own folder for quotes, then the
  // source root, which every target of the shell has on its include path.
  std::vector<std::string> Candidates(const std::string& from, const Include& inc) {
    std::vector<std::string> out;
    if (!inc.angled) out.push_back(Canonical((fs::path(from).parent_path() / inc.text).string()));
    out.push_back(Canonical((g_.root / inc.text).string()));
    return out;
  }

  bool Allowed(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    const auto& uses = g_.targets.at(from).uses;
    return std::find(uses.begin(), uses.end(), to) != uses.end();
  }

  bool Reaches(const std::string& from, const std::string& to) const {
    std::set<std::string> seen;
    std::vector<std::string> todo{from};
    while (!todo.empty()) {
      std::string t = todo.back();
      todo.pop_back();
      if (t == to) return true;
      if (!seen.insert(t).second) continue;
      for (auto& u : g_.targets.at(t).uses) todo.push_back(u);
    }
    return false;
  }

  static std::string Name(const std::string& target) {
    return target.empty() ? "no target of the shell" : "target " + target;
  }

  void Report(const std::string& from, const std::string& fromTarget, const std::string& to,
              const std::string& toTarget, const std::string& how) {
    std::string text =
        from + " (" + Name(fromTarget) + ") includes " + to + " (" + Name(toTarget) + ")" + how;
    if (reported_.insert(text).second) errors_.push_back(text);
  }

  // One include between two files of the tree, recorded for the cycle check and checked.
  void CheckUse(const std::string& from, const std::string& to, const Include& inc) {
    std::string fromTarget = Owner(from), toTarget = Owner(to);
    if (fromTarget.empty() || fromTarget == toTarget) return;
    uses_.emplace(fromTarget + " " + toTarget, Use{from, to});
    std::string written = inc.angled ? "<" + inc.text + ">" : "\"" + inc.text + "\"";
    if (toTarget.empty())
      Report(from, fromTarget, to, toTarget,
             " as " + written + ", a file outside the shell's targets");
    else if (!Allowed(fromTarget, toTarget))
      Report(from, fromTarget, to, toTarget,
             " as " + written + ": " + fromTarget + " does not declare " + toTarget);
  }

  // The files an object's compile read, in the compiler's order (the source first).
  std::vector<std::string> ReadDepfile(const std::string& object) {
    std::ifstream in(object + ".deps");
    if (!in) {
      errors_.push_back("no dependency record " + object +
                        ".deps: the object was compiled without tools/graph/keep-depfile");
      return {};
    }
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str(), word;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
        continue;  // a line continuation; the newline ends the word below
      } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == ' ') {
        word += ' ';
        ++i;
      } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '$') {
        word += '$';
        ++i;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(word);
    // The first rule's prerequisites: everything after its "target:".
    std::vector<std::string> files;
    bool started = false;
    for (auto& w : words) {
      if (!started) {
        started = !w.empty() && w.back() == ':';
        continue;
      }
      if (!w.empty() && w.back() == ':') break;  // a phony rule of -MP
      files.push_back(Canonical(w));
    }
    return files;
  }

  void CheckObject(const std::string& target, const std::string& object) {
    std::vector<std::string> files = ReadDepfile(object);
    if (files.empty()) return;
    std::unordered_set<std::string> read(files.begin(), files.end());
    readAnywhere_.insert(files.begin(), files.end());
    std::unordered_set<std::string> accounted{files.front()};
    for (auto& file : files) {
      std::string from = TreePath(file);
      if (from.empty()) continue;
      for (auto& inc : Includes(file)) {
        for (auto& candidate : Candidates(file, inc)) {
          if (!read.count(candidate)) continue;
          accounted.insert(candidate);
          std::string to = TreePath(candidate);
          if (!to.empty()) CheckUse(from, to, inc);
          break;
        }
      }
    }
    // What the compiler read that no include line of a read file explains.
    std::string source = TreePath(files.front());
    for (auto& file : files) {
      std::string path = TreePath(file);
      if (path.empty() || accounted.count(file)) continue;
      std::string owner = Owner(path);
      if (!owner.empty() && Reaches(target, owner)) continue;
      Report(source.empty() ? files.front() : source, target, path, owner,
             IncluderHint(files, file) + ", reached through an include path");
    }
  }

  // The read files whose include lines name the header's file name, for the message.
  std::string IncluderHint(const std::vector<std::string>& files, const std::string& header) {
    std::string name = fs::path(header).filename().string(), hint;
    for (auto& file : files)
      for (auto& inc : Includes(file))
        if (fs::path(inc.text).filename() == name) {
          std::string where = TreePath(file);
          hint += (hint.empty() ? " (through " : ", ") + (where.empty() ? file : where);
        }
    return hint.empty() ? hint : hint + ")";
  }

  // A header that no object read: its include lines, resolved as the compiler would.
  void CheckUnreadHeader(const std::string& header) {
    if (readAnywhere_.count(header)) return;
    std::string from = TreePath(header);
    if (from.empty()) return;
    for (auto& inc : Includes(header))
      for (auto& candidate : Candidates(header, inc)) {
        if (!fs::exists(candidate)) continue;
        std::string to = TreePath(candidate);
        if (!to.empty()) CheckUse(from, to, inc);
        break;
      }
  }

  void CheckCycles() {
    if (cyclesChecked_) return;
    cyclesChecked_ = true;
    for (auto& [name, t] : g_.targets)
      for (auto& u : t.uses)
        if (!g_.targets.count(u))
          errors_.push_back("target " + name + " declares " + u + ", which is no target");
    if (!errors_.empty()) return;
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& t) {
      state[t] = 1;
      path.push_back(t);
      for (auto& u : g_.targets.at(t).uses) {
        if (state[u] == 1) {
          auto at = std::find(path.begin(), path.end(), u);
          cycles_.emplace_back(at, path.end());
        } else if (state[u] == 0) {
          visit(u);
        }
      }
      path.pop_back();
      state[t] = 2;
    };
    for (auto& [name, t] : g_.targets)
      if (state[name] == 0) visit(name);
  }

  // Run after the objects are read, so each declared use of a cycle can name its include.
  void ReportCycles() {
    for (auto& cycle : cycles_) {
      std::string text = "the declared graph has a cycle:";
      for (std::size_t i = 0; i < cycle.size(); ++i) {
        const std::string& a = cycle[i];
        const std::string& b = cycle[(i + 1) % cycle.size()];
        text += " " + a + " uses " + b;
        auto use = uses_.find(a + " " + b);
        text += use == uses_.end() ? " (no include makes this use)"
                                   : " (" + use->second.from + " includes " + use->second.to + ")";
        text += i + 1 < cycle.size() ? ";" : "";
      }
      errors_.push_back(text);
    }
  }

 private:
  Graph g_;
  std::string rootText_, binaryText_;
  std::vector<std::pair<std::string, std::string>> dirs_;
  std::unordered_map<std::string, std::string> canonical_;
  std::unordered_map<std::string, std::vector<Include>> includes_;
  std::unordered_set<std::string> readAnywhere_;
  std::multimap<std::string, Use> uses_;
  std::set<std::string> reported_;
  std::vector<std::string> errors_;
  std::vector<std::vector<std::string>> cycles_;
  bool cyclesChecked_ = false;
};

// The graph file that Graph.cmake writes: one entry a line, "<key> <value>", where a target's
// entries follow its "target <name>" line.
bool ReadGraph(const std::string& path, Graph& g, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the graph file " + path;
    return false;
  }
  std::string line;
  Target* current = nullptr;
  while (std::getline(in, line)) {
    auto space = line.find(' ');
    if (line.empty() || space == std::string::npos) continue;
    std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "root") {
      g.root = fs::weakly_canonical(value);
    } else if (key == "binary") {
      g.binary = fs::weakly_canonical(value);
    } else if (key == "target") {
      current = &g.targets[value];
    } else if (!current) {
      error = path + ": \"" + line + "\" before any target";
      return false;
    } else if (key == "dir") {
      current->dirs.push_back(value);
    } else if (key == "uses") {
      current->uses.push_back(value);
    } else if (key == "object") {
      current->objects.push_back(value);
    } else if (key == "header") {
      current->headers.push_back(value);
    }
  }
  return true;
}

int Main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: wrenhold_graph_check <graph file> <stamp>\n";
    return 2;
  }
  Graph graph;
  std::string error;
  if (!ReadGraph(argv[1], graph, error)) {
    std::cerr << "wrenhold_graph_check: " << error << "\n";
    return 2;
  }
  return Checker(std::move(graph)).Run(argv[2]);
}

}  // namespace

int main(int argc, char** argv) {
  return Main(argc, argv);
}
