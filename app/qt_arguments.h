#pragma once

// The command line Qt's application object is given: the program's name
// alone. Every argument is the program's own (picture paths, the tool's
// options), read before Qt starts (platform::program_arguments); Qt would
// take some of them as its own options (-title, -style, -platform, ...) and
// act on them, on every system. Lives as long as the application object,
// which keeps a reference to its argument count.
class QtArguments {
public:
    QtArguments(int argc, char** argv) : argc_(argc > 0 ? 1 : 0), argv_{argc > 0 ? argv[0] : nullptr, nullptr} {}
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    int& argc() { return argc_; }
    char** argv() { return argv_; }

private:
    int argc_;
    char* argv_[2];
};
