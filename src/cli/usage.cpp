// The program's help and its usage errors.  A usage error is told from what
// the parser found (the kind of its error, the options and what they hold),
// in the program's words; the parser's own text is shown only for an error
// that nothing here describes.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/internal.h"

namespace talvero::cli {

const char kDescription[] =
    "Talvero manages the binary profiles (.INI files) of an OS/2 desktop.\n"
    "Without arguments it starts the interactive program in the terminal; with a\n"
    "command it does one job without a screen and ends.";

const char kFooter[] =
    "Exit status: 0 done; 1 failed or a file is not a profile; 2 wrong usage.\n"
    "diff: 0 the same, 1 different, 2 trouble (a file missing or not a profile).\n"
    "The user and system profiles are $USER_INI and $SYSTEM_INI, else OS2.INI and\n"
    "OS2SYS.INI in $XDG_CONFIG_HOME/talvero (~/.config/talvero).\n"
    "'talvero help COMMAND' or 'talvero COMMAND --help' describes one command;\n"
    "man talvero describes them all, and the keys of the interactive program.";

const char kGlobalOptions[] = "Global options: --user FILE, --system FILE (see 'talvero --help')\n";

std::string NotExpected(const std::vector<std::string>& extras, const std::string& see) {
    std::string text = extras.size() == 1 ? "The following argument was not expected:"
                                          : "The following arguments were not expected:";
    for (const std::string& extra : extras) text += " " + extra;
    return text + "; see " + see;
}

namespace {

// Whether the argument comes after "--", where it is a name, not an option.
bool AfterMark(int argc, char** argv, const std::string& arg) {
    bool marked = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == arg) return marked;
        marked = marked || std::string_view(argv[i]) == "--";
    }
    return false;
}

// The help that a usage error points to: that of the command given, unless
// what is wrong comes before the command (a global option's), or no command
// was given.
std::string HelpFor(const CLI::App& cli, int argc, char** argv, const std::vector<std::string>& extras) {
    const std::vector<CLI::App*> given = cli.get_subcommands();
    if (given.size() != 1) return "'talvero --help'";
    const std::string& name = given.front()->get_name();
    int command = 1;
    while (command < argc && argv[command] != name) ++command;
    if (!extras.empty()) {
        for (int i = 1; i < command; ++i) {
            if (argv[i] == extras.front()) return "'talvero --help'";
        }
    }
    return "'talvero " + name + " --help'";
}

class Formatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, std::move(name));
        if (app->get_option_no_throw(kRest) == nullptr) return usage;
        for (const std::string_view shown : {" [...]", " []"}) {
            const std::size_t at = usage.find(shown);
            if (at != std::string::npos) return usage.erase(at, shown.size());
        }
        return usage;
    }
};

// An option that its arguments do not fit: given without its value
// (given 0), or given more times than it takes.
struct OptionFault {
    const CLI::Option* option = nullptr;
    bool global = false;  // one of the program's options, not a command's
    std::size_t given = 0;
};

// The option that an ArgumentMismatch is about.  One given too often holds
// more results than it takes; one given without its value is the last
// argument, since it ran out of arguments.
OptionFault FaultOfOption(const CLI::App& cli, const CLI::ParseError& error, int argc, char** argv) {
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr) return {};
    std::vector<const CLI::App*> apps;
    for (const CLI::App* sub : cli.get_subcommands()) apps.push_back(sub);
    apps.push_back(&cli);
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            const int most = option->get_items_expected_max();
            if (!option->get_positional() && most > 0 && option->results().size() > static_cast<std::size_t>(most))
                return {option, app == &cli, option->results().size()};
        }
    }
    const std::string last = argc > 1 ? argv[argc - 1] : "";
    if (last.rfind('-', 0) != 0) return {};
    for (const CLI::App* app : apps) {
        for (const CLI::Option* option : app->get_options()) {
            if (!option->get_positional() && option->check_name(last) && option->results().empty())
                return {option, app == &cli, 0};
        }
    }
    return {};
}

// The arguments past a positional's last that landed in it: a list that
// takes at most one (list FILE [APP], delete FILE APP [KEY]) holds the
// second where another command would leave it over.
std::vector<std::string> PositionalExtras(const CLI::App& cli, const CLI::ParseError& error) {
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr) return {};
    for (const CLI::App* sub : cli.get_subcommands()) {
        for (const CLI::Option* option : sub->get_options()) {
            const int most = option->get_items_expected_max();
            const std::vector<std::string>& given = option->results();
            if (option->get_positional() && most > 0 && given.size() > static_cast<std::size_t>(most))
                return {given.begin() + most, given.end()};
        }
    }
    return {};
}

}  // namespace

void UseFormatter(CLI::App& cli) { cli.formatter(std::make_shared<Formatter>()); }

int UsageError(CLI::App& cli, const CLI::ParseError& error, int argc, char** argv) {
    if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr) return Emit(cli.help()) ? kDone : kFailed;
    if (dynamic_cast<const CLI::CallForAllHelp*>(&error) != nullptr)
        return Emit(cli.help("", CLI::AppFormatMode::All)) ? kDone : kFailed;
    if (dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr) {
        // --version stands alone: anything given with it is a stray argument.
        std::vector<std::string> extras;
        bool version = false;
        for (int i = 1; i < argc; ++i) {
            if (!version && std::string_view(argv[i]) == "--version")
                version = true;
            else
                extras.emplace_back(argv[i]);
        }
        if (!extras.empty()) {
            Say(NotExpected(extras));
            return kUsage;
        }
        return Emit(std::string(error.what()) + '\n') ? kDone : kFailed;
    }
    const std::vector<std::string> extras = cli.remaining();
    std::string see = HelpFor(cli, argc, argv, extras);
    if (cli.get_subcommands().empty() && extras.empty() && (cli.count("--user") > 0 || cli.count("--system") > 0)) {
        // The options stand for the variables for one command; the
        // interactive program starts without arguments.
        Say("--user and --system go with a command; to start the interactive program on other profiles, set "
            "USER_INI and SYSTEM_INI; see 'talvero --help'");
        return kUsage;
    }
    if (cli.get_subcommands().empty() && !extras.empty() && extras.front() == "--") {
        // "--" ends a command's options; before the command it is no option either.
        Say("'--' goes after a command, before the names it takes; see 'talvero --help'");
    } else if (cli.get_subcommands().empty() && !extras.empty() && extras.front().rfind('-', 0) != 0) {
        Say("unknown command '" + extras.front() + "'; see 'talvero --help'");
    } else if (!extras.empty() && extras.front().rfind('-', 0) == 0 && !AfterMark(argc, argv, extras.front())) {
        Say("unknown option '" + extras.front() + "'; see " + see);
    } else if (const OptionFault fault = FaultOfOption(cli, error, argc, argv); fault.option != nullptr) {
        const std::string takes =
            fault.option->get_option_text().empty() ? "a value" : "a " + fault.option->get_option_text();
        // A global option's help is the program's.
        if (fault.global) see = "'talvero --help'";
        const std::string name = fault.option->get_name();
        Say((fault.given == 0 ? name + " needs " + takes
                              : name + " is given " + std::to_string(fault.given) + " times; it takes " + takes +
                                    ", once") +
            "; see " + see);
    } else if (const std::vector<std::string> more = PositionalExtras(cli, error); !more.empty()) {
        Say(NotExpected(more, see));
    } else {
        std::string what = error.what();
        if (!what.empty() && what.back() == '\n') what.pop_back();
        Say(what + "; see " + see);
    }
    return kUsage;
}

}  // namespace talvero::cli
