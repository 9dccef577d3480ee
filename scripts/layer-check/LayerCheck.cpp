// Lists each include of the module that points against its layers, as the compiler resolves it with the build's own
// flags, and exits 1. Exits 0 when there is none, and 2 when it cannot do the check.
//
// Usage: layer-check ROOT BUILD COMMANDS < TABLE
//
// ROOT is the top of the project, BUILD a configured build of it with its generated files, and COMMANDS the folder of
// its compile_commands.json in a form that Clang takes. Each line of TABLE is a rule:
//
//   module PATH          the module's folder, below ROOT, and below BUILD for the files that the build generates
//   library FOLDER       a folder of the project outside the module that layers may include
//   system FOLDER        the one layer that includes headers from neither the project nor the standard library
//   claim FOLDER HEADER  the one layer that includes HEADER and the headers of the directory where it is found
//   FOLDER BELOW...      a layer and the layers right below it; a layer includes itself and all that it reaches down
//                        these rows, and a subfolder belongs to its folder unless it has a row of its own
//
// Clang's preprocessor runs each of the module's translation units with its command from the compile database, and
// names for each include directive in each of the module's files the file that it opens, also where an include
// guard then skips that file. The file is followed through symbolic links to the real one, which decides its layer; a
// file in BUILD lies where the file of the same path in ROOT would. A file of the module that no unit opens is run on
// its own. Only the code that the build's flags select is read.
#include <clang-c/CXCompilationDatabase.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The headers of the C++ standard library, C's among them. Any other header from outside the project belongs to
// the system or to a claim.
constexpr std::string_view standardHeaders =
    "algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts "
    "condition_variable coroutine deque exception execution expected filesystem format forward_list fstream "
    "functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list "
    "locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio "
    "regex scoped_allocator semaphore set shared_mutex source_location span spanstream sstream stack "
    "stacktrace stdexcept stop_token streambuf string string_view strstream syncstream system_error thread "
    "tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector "
    "version cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg "
    "cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype assert.h complex.h ctype.h errno.h "
    "fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h setjmp.h signal.h stdalign.h stdarg.h "
    "stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h tgmath.h time.h uchar.h wchar.h wctype.h";

// The endings of the files that a header scan looks at.
constexpr std::string_view headerEndings[] = {".h", ".hh", ".hpp", ".hxx", ".inc", ".inl", ".ipp", ".tcc"};
constexpr std::string_view sourceEndings[] = {".c", ".cc", ".cpp", ".cxx"};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Take(CXString text) {
    const char* chars = clang_getCString(text);
    std::string result = chars != nullptr ? chars : "";
    clang_disposeString(text);
    return result;
}

// The path of `path` below `base`, or nothing when it lies elsewhere.
std::optional<fs::path> Below(const fs::path& path, const fs::path& base) {
    fs::path relative = path.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return relative;
}

struct Claim {
    std::string folder;
    std::string header;
    fs::path directory;
};

struct Rules {
    fs::path module;
    std::vector<std::string> libraries;
    std::string systemFolder;
    std::vector<Claim> claims;
    std::map<std::string, std::vector<std::string>> rows;
    std::map<std::string, std::set<std::string>> reached;

    void Reach(const std::string& from, const std::string& at) {
        for (const std::string& next : rows[at])
            if (reached[from].insert(next).second) Reach(from, next);
    }
};

Rules ReadRules(std::istream& in) {
    Rules rules;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; words >> word;) row.push_back(word);
        if (row.empty()) continue;
        const std::string& key = row[0];
        if (key == "module" && row.size() == 2)
            rules.module = row[1];
        else if (key == "library" && row.size() == 2)
            rules.libraries.push_back(row[1]);
        else if (key == "system" && row.size() == 2)
            rules.systemFolder = row[1];
        else if (key == "claim" && row.size() == 3)
            rules.claims.push_back({row[1], row[2], {}});
        else if (key == "module" || key == "library" || key == "system" || key == "claim")
            throw Failure("the rule \"" + line + "\" has the wrong number of words");
        else
            rules.rows[key].assign(row.begin() + 1, row.end());
    }
    if (rules.module.empty() || rules.systemFolder.empty())
        throw Failure("the table names no module or no system folder");
    auto known = [&](const std::string& name) {
        return rules.rows.contains(name) ||
               std::find(rules.libraries.begin(), rules.libraries.end(), name) != rules.libraries.end();
    };
    for (const auto& [folder, below] : rules.rows)
        for (const std::string& name : below)
            if (!known(name)) throw Failure("the row of " + folder + " names " + name + ", which has no row");
    if (!rules.rows.contains(rules.systemFolder))
        throw Failure("the system folder " + rules.systemFolder + " has no row");
    for (const Claim& claim : rules.claims)
        if (!rules.rows.contains(claim.folder)) throw Failure("the claiming folder " + claim.folder + " has no row");
    std::vector<std::string> folders;
    for (const auto& row : rules.rows) folders.push_back(row.first);
    for (const std::string& folder : folders) {
        rules.reached[folder];
        rules.Reach(folder, folder);
    }
    return rules;
}

// Where a file lies, as the rules see it.
struct Place {
    enum class Kind { Module, Library, Project, Standard, Claimed, System };
    Kind kind;
    // The layer of a file of the module or of a library, and the claiming folder of a claimed header.
    std::string layer;
    // How a report names a file of the project.
    std::string shown;
};

class Locator {
public:
    Locator(fs::path root, fs::path build, const Rules& rules)
        : root_(std::move(root)), build_(std::move(build)), rules_(rules) {}

    void SetStandard(std::set<fs::path> standard) { standard_ = std::move(standard); }

    Place Locate(const fs::path& file) const {
        // The build may lie inside the project, and what it generates belongs where its sources would.
        if (auto relative = Below(file, build_)) return InProject(*relative);
        if (auto relative = Below(file, root_)) return InProject(*relative);
        if (standard_.contains(file)) return {Place::Kind::Standard, {}, {}};
        for (const Claim& claim : rules_.claims)
            if (Below(file, claim.directory)) return {Place::Kind::Claimed, claim.folder, {}};
        return {Place::Kind::System, {}, {}};
    }

private:
    Place InProject(const fs::path& relative) const {
        if (auto inside = Below(relative, rules_.module))
            return {Place::Kind::Module, LayerOf(*inside), inside->generic_string()};
        for (const std::string& library : rules_.libraries)
            if (Below(relative, library)) return {Place::Kind::Library, library, relative.generic_string()};
        return {Place::Kind::Project, {}, relative.generic_string()};
    }

    std::string LayerOf(const fs::path& inModule) const {
        fs::path folder = inModule.parent_path();
        while (!rules_.rows.contains(folder.generic_string()) && !folder.parent_path().empty())
            folder = folder.parent_path();
        return folder.empty() ? "." : folder.generic_string();
    }

    fs::path root_;
    fs::path build_;
    const Rules& rules_;
    std::set<fs::path> standard_;
};

// A file that one translation unit opens for an include directive in a file of the module.
struct Include {
    fs::path includer;  // the real path of the including file
    fs::path found;     // the path under which the compiler found the file
    fs::path real;      // the file itself, all links followed

    auto operator<=>(const Include&) const = default;
};

// A run of the compiler's preprocessor, with the arguments of a compile command.
struct Job {
    fs::path file;
    fs::path directory;
    std::vector<std::string> arguments;
};

struct Scan {
    std::vector<Include> includes;
    std::set<fs::path> files;  // the module's files that the unit opened
    std::string failure;
};

fs::path Real(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : real;
}

// The compile command's arguments for Clang's driver: without the compiler, the source, the output and the
// dependency file.
std::vector<std::string> ArgumentsOf(CXCompileCommand command, const std::string& file) {
    std::vector<std::string> arguments;
    const unsigned count = clang_CompileCommand_getNumArgs(command);
    for (unsigned k = 1; k < count; ++k) {
        std::string argument = Take(clang_CompileCommand_getArg(command, k));
        if (argument == "-o" || argument == "-MF" || argument == "-MT" || argument == "-MQ") {
            ++k;
            continue;
        }
        if (argument == "-c" || argument == "-MD" || argument == "-MMD" || argument == file) continue;
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::vector<Job> ReadCommands(const fs::path& folder) {
    CXCompilationDatabase_Error error = CXCompilationDatabase_NoError;
    CXCompilationDatabase database = clang_CompilationDatabase_fromDirectory(folder.c_str(), &error);
    if (error != CXCompilationDatabase_NoError) throw Failure("finds no compile_commands.json in " + folder.string());
    CXCompileCommands commands = clang_CompilationDatabase_getAllCompileCommands(database);
    std::vector<Job> jobs;
    const unsigned count = clang_CompileCommands_getSize(commands);
    for (unsigned k = 0; k < count; ++k) {
        CXCompileCommand command = clang_CompileCommands_getCommand(commands, k);
        const fs::path directory = Take(clang_CompileCommand_getDirectory(command));
        const std::string file = Take(clang_CompileCommand_getFilename(command));
        jobs.push_back({Real(directory / file), directory, ArgumentsOf(command, file)});
    }
    clang_CompileCommands_dispose(commands);
    clang_CompilationDatabase_dispose(database);
    return jobs;
}

// Runs the preprocessor on the job's file and answers its exit status and what it printed on its error stream:
// the tree of the files that it opened, one a line, each indented by one dot for each level of inclusion. With
// -fshow-skipped-includes, a file that an include guard skips is in the tree as well.
std::pair<int, std::string> Preprocess(const Job& job) {
    std::vector<std::string> words{LAYER_CHECK_CLANG};
    words.insert(words.end(), job.arguments.begin(), job.arguments.end());
    for (const char* word : {"-E", "-o", "/dev/null", "-w", "-H", "-Xclang", "-fshow-skipped-includes"})
        words.emplace_back(word);
    words.push_back(job.file.string());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw Failure("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, job.directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;)
            if (got > 0)
                text.append(buffer, static_cast<std::size_t>(got));
            else if (errno != EINTR)
                break;
    }
    ::close(pipe[0]);
    if (spawned != 0) throw Failure(std::string("cannot run ") + LAYER_CHECK_CLANG);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, std::move(text)};
}

// The files that the tree names, each with its depth; anything else that the preprocessor printed goes to `other`.
std::vector<std::pair<std::size_t, fs::path>> ReadTree(const std::string& text, const fs::path& directory,
                                                       std::string& other) {
    std::vector<std::pair<std::size_t, fs::path>> tree;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t depth = line.find_first_not_of('.');
        if (depth == 0 || depth == std::string::npos || line[depth] != ' ')
            other += line + '\n';
        else
            tree.emplace_back(depth, (directory / line.substr(depth + 1)).lexically_normal());
    }
    return tree;
}

// Runs one unit and takes each file that a file of the module opens.
Scan Run(const Job& job, const Locator& locator) {
    Scan scan;
    auto [status, text] = Preprocess(job);
    std::string other;
    std::vector<fs::path> stack{job.file};
    auto inModule = [&](const fs::path& file) { return locator.Locate(file).kind == Place::Kind::Module; };
    if (inModule(job.file)) scan.files.insert(job.file);
    for (auto& [depth, found] : ReadTree(text, job.directory, other)) {
        if (depth > stack.size()) {
            scan.failure = "cannot read the tree of includes of " + job.file.string();
            break;
        }
        stack.resize(depth);
        fs::path real = Real(found);
        if (inModule(stack.back())) scan.includes.push_back({stack.back(), found, real});
        if (inModule(real)) scan.files.insert(real);
        stack.push_back(std::move(real));
    }
    if (status != 0) scan.failure = "the preprocessor fails on " + job.file.string() + ":\n" + other;
    return scan;
}

// Runs the jobs on all cores.
std::vector<Scan> RunAll(const std::vector<Job>& jobs, const Locator& locator) {
    std::vector<Scan> scans(jobs.size());
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
        for (std::size_t k; (k = next++) < jobs.size();) scans[k] = Run(jobs[k], locator);
    };
    std::vector<std::jthread> workers;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1U, static_cast<unsigned>(jobs.size()));
    for (unsigned k = 0; k < count; ++k) workers.emplace_back(work);
    return scans;
}

// Asks the compiler, with the flags of `model`, where the claimed headers and those of the standard library are.
void Probe(const Job& model, Locator& locator, Rules& rules) {
    Job probe = model;
    probe.file = fs::temp_directory_path() / ("layer-check-" + std::to_string(::getpid()) + ".cpp");
    {
        std::ofstream out(probe.file);
        for (const Claim& claim : rules.claims) out << "#include <" << claim.header << ">\n";
        std::istringstream headers{std::string(standardHeaders)};
        for (std::string header; headers >> header;)
            out << "#if __has_include(<" << header << ">)\n#include <" << header << ">\n#endif\n";
        if (!out.flush()) throw Failure("cannot write " + probe.file.string());
    }
    auto [status, text] = Preprocess(probe);
    fs::remove(probe.file);
    std::string other;
    std::vector<fs::path> found;
    for (const auto& [depth, path] : ReadTree(text, probe.directory, other))
        if (depth == 1) found.push_back(Real(path));
    if (status != 0 || found.size() <= rules.claims.size())
        throw Failure("the compiler does not find the claimed or the standard headers with the flags of " +
                      model.file.string() + ":\n" + other);
    for (std::size_t k = 0; k < rules.claims.size(); ++k) rules.claims[k].directory = found[k].parent_path();
    locator.SetStandard({found.begin() + static_cast<std::ptrdiff_t>(rules.claims.size()), found.end()});
}

// The module's files that no unit opened, each to be run on its own with the flags of `model`.
std::vector<Job> Unreached(const fs::path& root, const Rules& rules, const std::set<fs::path>& reached,
                           const Locator& locator, const Job& model) {
    auto among = [](const fs::path& file, const auto& endings) {
        return std::find(std::begin(endings), std::end(endings), file.extension().string()) != std::end(endings);
    };
    std::vector<Job> jobs;
    std::set<fs::path> seen = reached;
    for (const auto& entry : fs::recursive_directory_iterator(root / rules.module)) {
        const bool header = among(entry.path(), headerEndings);
        if (!(header || among(entry.path(), sourceEndings)) || !entry.is_regular_file()) continue;
        fs::path real = Real(entry.path());
        if (locator.Locate(real).kind != Place::Kind::Module || !seen.insert(real).second) continue;
        Job job{real, model.directory, model.arguments};
        if (header) job.arguments.insert(job.arguments.end(), {"-x", "c++-header"});
        jobs.push_back(std::move(job));
    }
    return jobs;
}

class Checker {
public:
    Checker(const Rules& rules, const Locator& locator) : rules_(rules), locator_(locator) {}

    void Check(const Include& include) {
        const Place from = locator_.Locate(include.includer);
        if (!rules_.rows.contains(from.layer)) {
            Report(from.layer + "/ has no row in the table of layers");
            return;
        }
        const Place to = locator_.Locate(include.real);
        const std::string start = from.shown + " includes ";
        switch (to.kind) {
            case Place::Kind::Module:
            case Place::Kind::Library:
                if (to.layer != from.layer && !rules_.reached.at(from.layer).contains(to.layer))
                    Report(start + Named(include, to));
                break;
            case Place::Kind::Project: Report(start + Named(include, to) + ", which lies outside the layers"); break;
            case Place::Kind::Standard: break;
            case Place::Kind::Claimed:
                if (from.layer != to.layer)
                    for (const Claim& claim : rules_.claims)
                        if (claim.folder == to.layer)
                            Report(start + include.found.string() + ": only " + claim.folder + "/ includes " +
                                   claim.header + " and the headers beside it");
                break;
            case Place::Kind::System:
                if (from.layer != rules_.systemFolder)
                    Report(start + include.found.string() + ": only " + rules_.systemFolder +
                           "/ includes headers from outside the project and the standard library");
                break;
        }
    }

    // Prints the reports in order, and answers whether there was one.
    bool Finish() const {
        for (const std::string& report : reports_) std::cout << report << '\n';
        return !reports_.empty();
    }

private:
    // A file of the project, and the path through which the compiler found it where that is another one.
    std::string Named(const Include& include, const Place& to) const {
        if (Real(include.found.parent_path()) / include.found.filename() == include.real) return to.shown;
        return to.shown + " through " + locator_.Locate(include.found).shown;
    }

    void Report(std::string report) { reports_.insert(std::move(report)); }

    const Rules& rules_;
    const Locator& locator_;
    std::set<std::string> reports_;
};

int Check(const fs::path& rootArgument, const fs::path& buildArgument, const fs::path& commands) {
    Rules rules = ReadRules(std::cin);
    const fs::path root = fs::canonical(rootArgument);
    const fs::path build = fs::canonical(buildArgument);
    Locator locator(root, build, rules);

    std::vector<Job> jobs;
    for (Job& job : ReadCommands(commands))
        if (locator.Locate(job.file).kind == Place::Kind::Module) jobs.push_back(std::move(job));
    if (jobs.empty())
        throw Failure("finds no compile command for a file of " + rules.module.string() + " in " + build.string());
    Probe(jobs.front(), locator, rules);

    std::vector<Scan> scans = RunAll(jobs, locator);
    std::set<fs::path> reached;
    for (const Scan& scan : scans) reached.insert(scan.files.begin(), scan.files.end());
    for (Scan& scan : RunAll(Unreached(root, rules, reached, locator, jobs.front()), locator))
        scans.push_back(std::move(scan));

    std::set<Include> includes;
    bool failed = false;
    for (const Scan& scan : scans) {
        if (!scan.failure.empty()) {
            std::cerr << "layer-check: " << scan.failure << '\n';
            failed = true;
        }
        includes.insert(scan.includes.begin(), scan.includes.end());
    }
    Checker checker(rules, locator);
    for (const Include& include : includes) checker.Check(include);
    const bool reported = checker.Finish();
    return failed ? 2 : reported ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: layer-check ROOT BUILD COMMANDS < TABLE\n";
        return 2;
    }
    try {
        return Check(argv[1], argv[2], argv[3]);
    } catch (const std::exception& failure) {
        std::cerr << "layer-check: " << failure.what() << '\n';
        return 2;
    }
}
