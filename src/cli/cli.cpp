// The command line.  Every command works through the profile layer, as the
// interactive program does: the same opens, checks, refusals and safe saves.
// Extract and reload run the transfer's own writing procedure, backup the
// backup's own copy.  No window system is started: the layer is started here.
// This file holds the parser and hands each command to its procedure
// (cmd_*.cpp); usage.cpp tells what the parser refuses.
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/internal.h"
#include "cli/texts.h"

#ifndef TALVERO_VERSION
// A build that passes no version still compiles, and --version then prints "talvero 0".
#define TALVERO_VERSION "0"
#endif

namespace talvero::cli {

namespace {

// compares: set for a command whose status 1 is a result (diff, verify:
// the two differ), not a failure.
int RunCommand(int argc, char** argv, ScreenStart* screen, bool& compares) {
    // RunCommand works in four stages: declare every command and bind its arguments to locals,
    // parse, refuse what the parser cannot judge, then hand over to the one command given. CLI11
    // keeps references to the bound variables and fills them during the parse, so each must be
    // declared in this function's own scope and outlive cli.parse.
    CLI::App cli(kDescription, "talvero");
    UseFormatter(cli);
    cli.footer(kFooter);
    cli.set_version_flag("--version", std::string("talvero ") + TALVERO_VERSION, "Show the version and end");
    cli.set_help_flag("-h,--help", "Show this help and end");
    // Exactly one command a run: none, or a second one, is a parse error. The chain of parsed()
    // tests further down relies on this, since it stops at the first command that matches.
    cli.require_subcommand(1, 1);
    // An option that a command does not know is offered to the top level, so that --user and
    // --system work after the command's name too: in "talvero groups --user X.INI" the groups
    // command has no --user, and the program's own takes it.
    cli.fallthrough();
    // Labels are kept in the formatter that the parser holds at this moment, so they come after
    // UseFormatter. They change the words of the help only, not what is parsed.
    cli.get_formatter()->label("SUBCOMMAND", "COMMAND");
    cli.get_formatter()->label("SUBCOMMANDS", "COMMANDS");
    cli.get_formatter()->label("Subcommands", "Commands");
    cli.get_formatter()->label("Positionals", "Arguments");
    cli.get_formatter()->label("REQUIRED", "");
    cli.get_formatter()->label("TEXT", "");

    Options options;
    cli.add_option("--user", options.user, "Use FILE as the user profile for this run")->option_text("FILE");
    cli.add_option("--system", options.system, "Use FILE as the system profile for this run")->option_text("FILE");

    // Several commands bind the same variable, here and below (file, json, dryRun, group,
    // programs, dir, files). That is sound because only one command is parsed in a run. An
    // argument left out leaves its variable as initialised, so an empty file may mean that no FILE
    // was given or that an empty one was; count("FILE") tells the two apart.
    std::string file;
    bool json = false;
    CLI::App* groups = cli.add_subcommand("groups", "List the groups of a profile and their programs");
    groups->add_option("FILE", file, "The profile (default: the user profile); - reads standard input");
    groups->add_flag("--json", json, "Write JSON for scripts");

    std::string group, to;
    std::vector<std::string> groupNames, programs;
    bool dryRun = false;
    const char* const dryRunHelp = "Show what would change, as diff shows it, and write nothing";
    CLI::App* extract = cli.add_subcommand("extract", "Copy a group of the user profile into FILE");
    extract->add_flag("--dry-run", dryRun, dryRunHelp);
    extract->add_option("GROUP", group, "The group's title")->required();
    // An option bound to a list would take every word after it. With allow_extra_args(false) each
    // --program takes one title: in "extract --program Chess Games --to X.INI", Chess is the
    // program and Games is left over to be the GROUP. Further programs need the option again.
    extract->add_option("--program", programs, "Copy only this program (repeatable); default: all")
        ->option_text("TITLE")
        ->allow_extra_args(false);
    extract->add_option("--to", to, "The profile to write into (created when absent)")
        ->option_text("FILE")
        ->required();

    CLI::App* reload =
        cli.add_subcommand("reload", "Copy groups of FILE into the user profile");
    reload->add_flag("--dry-run", dryRun, dryRunHelp);
    reload->add_option("FILE", file, "The profile file to read; - reads standard input")->required();
    reload->add_option("GROUP", groupNames, "A group's title (repeatable); default: every group");
    reload->add_option("--program", programs, "Copy only this program (repeatable); default: all")
        ->option_text("TITLE")
        ->allow_extra_args(false);

    std::string dir;
    CLI::App* backup = cli.add_subcommand("backup", "Back up the user and system profiles into DIR");
    backup->add_option("DIR", dir, "The directory for OS2SV.INI and OS2SYSSV.INI")->required();
    backup->add_flag("--dry-run", dryRun, dryRunHelp);

    bool undo = false;
    CLI::App* restore = cli.add_subcommand(
        "restore", "Make the user and system profiles copies of DIR/OS2SV.INI and DIR/OS2SYSSV.INI");
    // Not marked required, unlike the DIR of backup and verify, because --undo goes without it.
    // Which of the two was given is checked after the parse.
    restore->add_option("DIR", dir, "The directory of a backup");
    restore->add_flag("--undo", undo, "Put back the profiles that the last restore replaced");
    restore->add_flag("--dry-run", dryRun, dryRunHelp);

    bool lines = false;
    CLI::App* verify = cli.add_subcommand("verify", "Say whether the backup in DIR equals the profiles");
    verify->add_option("DIR", dir, "The directory of the backup")->required();
    verify->add_flag("--diff", lines, "Also show the differences, as diff does");
    verify->add_flag("--json", json, "Write JSON for scripts");

    std::vector<std::string> files;
    CLI::App* check = cli.add_subcommand("check", "Say whether each FILE is a valid profile");
    check->add_option("FILE", files, "The files to check; - reads standard input")->required();
    check->add_flag("--json", json, "Write JSON for scripts");

    std::vector<std::string> appNames;
    CLI::App* dump = cli.add_subcommand("dump", "Write a profile's text form to standard output");
    dump->add_option("FILE", file, "The profile; - reads standard input")->required();
    dump->add_option("APP", appNames, "Only this application (repeatable); default: all");

    std::string textPath;
    bool force = false;
    CLI::App* load = cli.add_subcommand("load", "Make a profile FILE from a text form");
    load->add_option("TEXT", textPath, "The text form; - reads standard input")->required();
    load->add_option("FILE", file, "The profile file to make")->required();
    load->add_flag("--force", force, "Replace FILE when it exists (it must be a profile)");
    bool merge = false;
    load->add_flag("--merge", merge,
                   "Merge the text into FILE: add and replace what it names, delete what its delete lines "
                   "name, keep the rest (FILE is made when absent)");
    load->add_flag("--dry-run", dryRun, dryRunHelp);

    std::string first, second;
    CLI::App* diff = cli.add_subcommand("diff", "Show what differs between two profiles");
    diff->add_option("A", first, "The first profile; - reads standard input")->required();
    diff->add_option("B", second, "The second profile; - reads standard input")->required();

    // The entries of any profile: list, get, set, delete, copy, find, and
    // remove for groups.
    std::vector<std::string> optionalApp;
    CLI::App* list = cli.add_subcommand("list", "List the applications of FILE, or the keys of APP");
    list->add_option("FILE", file, "The profile")->required();
    // A list of at most one name instead of a string: it stays empty when APP is left out, which
    // tells List to show the applications and not the keys of one. KEY of delete is bound the same
    // way.
    list->add_option("APP", optionalApp, "An application: list its keys, with each value's size and notation")
        ->expected(0, 1);
    list->add_flag("--json", json, "Write JSON for scripts");

    std::string appName, keyName;
    bool raw = false;
    CLI::App* get = cli.add_subcommand("get", "Write one value of FILE");
    get->add_option("FILE", file, "The profile")->required();
    get->add_option("APP", appName, "The application")->required();
    get->add_option("KEY", keyName, "The key")->required();
    get->add_flag("--raw", raw, "Write the value's bytes exactly (for a pipe)");
    get->add_flag("--json", json, "Write JSON for scripts");

    // The options that say how to read the value, or where it comes from, go straight into
    // setValue. VALUE itself goes through setText, and is copied over after the parse only when it
    // was given.
    SetValue setValue;
    std::string setText;
    bool existing = false, fresh = false;
    CLI::App* set = cli.add_subcommand("set", "Write one value into FILE (made when absent)");
    set->add_option("FILE", file, "The profile")->required();
    set->add_option("APP", appName, "The application (made when absent)")->required();
    set->add_option("KEY", keyName, "The key")->required();
    // Optional for the parser, because --file or --number can supply the value in its place.
    set->add_option("VALUE", setText, "The value: a text, which the profile holds with a NUL added");
    set->add_flag("--bytes", setValue.bytes, "VALUE's characters exactly, no NUL added");
    set->add_flag("--hex", setValue.hex, "VALUE is bytes in hexadecimal (\"00ff 1a\")");
    set->add_option("--file", setValue.file, "The value is the bytes of PATH (- standard input)")->option_text("PATH");
    set->add_option("--number", setValue.number, "The value is N as a 32-bit little-endian number")->option_text("N");
    set->add_flag("--existing", existing, "Fail unless the key is there already");
    set->add_flag("--new", fresh, "Fail if the key is there already");
    set->add_flag("--dry-run", dryRun, dryRunHelp);

    std::vector<std::string> optionalKey;
    CLI::App* del = cli.add_subcommand("delete", "Delete a key, or a whole application, of FILE");
    del->add_option("FILE", file, "The profile")->required();
    del->add_option("APP", appName, "The application")->required();
    del->add_option("KEY", optionalKey, "The key; without it the application goes with all its keys")->expected(0, 1);
    del->add_flag("--existing", existing, "Fail when it is not there");
    del->add_flag("--dry-run", dryRun, dryRunHelp);

    std::string target;
    std::vector<std::string> copyNames;
    bool replace = false;
    CLI::App* copy = cli.add_subcommand("copy", "Copy applications or keys of SOURCE into TARGET");
    copy->add_option("SOURCE", file, "The profile to copy from")->required();
    copy->add_option("TARGET", target, "The profile to copy into (made when absent)")->required();
    // One flat list: the first name is the application and those after it are keys of it, so "copy
    // A.INI B.INI Window Width Height" names two keys of Window. The list is handed to Copy as it
    // is.
    copy->add_option("NAMES", copyNames, "APP [KEY...]: one application, or keys of it; default: every application");
    copy->add_flag("--replace", replace,
                   "An application TARGET holds takes the source's keys alone (default: merged key by key)");
    copy->add_flag("--dry-run", dryRun, dryRunHelp);

    std::string findText;
    FindOptions findHow;
    CLI::App* find = cli.add_subcommand("find", "Find a text or bytes in the names and values of profiles");
    find->add_option("TEXT", findText, "What to look for")->required();
    find->add_option("FILE", files, "The profiles to look in")->required();
    find->add_flag("-i,--ignore-case", findHow.ignoreCase, "Letters of either case (code page 850 ones too)");
    find->add_flag("--hex", findHow.hex, "TEXT is bytes in hexadecimal");
    find->add_flag("--names", findHow.namesOnly, "Look in the names only");
    find->add_flag("--values", findHow.valuesOnly, "Look in the values only");
    // find keeps its flag in findHow with its other options, so it is left out of the loop below
    // that adds the shared --json. A command that already has the option must stay out of that
    // loop, since CLI11 throws when a name is added twice.
    find->add_flag("--json", findHow.json, "Write JSON for scripts");

    std::string removeIn;
    CLI::App* remove = cli.add_subcommand("remove", "Remove a group, or programs of it, from the user profile");
    remove->add_option("GROUP", group, "The group's title")->required();
    remove->add_option("--program", programs, "Remove only this program (repeatable)")
        ->option_text("TITLE")
        ->allow_extra_args(false);
    remove->add_option("--in", removeIn, "The profile to remove it from (default: the user profile)")
        ->option_text("FILE");
    remove->add_flag("--dry-run", dryRun, dryRunHelp);

    // Every command with a result to report gives it as JSON for scripts too.
    for (CLI::App* sub : {extract, reload, backup, restore, load, diff, set, del, copy, remove})
        sub->add_flag("--json", json, "Write JSON for scripts");

    CLI::App* browse = cli.add_subcommand(
        "browse", "Open the profile browser on the screen: the applications, keys and values of FILE");
    browse->add_option("FILE", file, "The profile (default: the user profile)");

    std::string helpTopic;
    CLI::App* help = cli.add_subcommand("help", "Describe one command");
    help->add_option("COMMAND", helpTopic, "The command to describe");

    // The arguments after "--" are names, also those that read like options
    // ("check A -- --B", "reload FILE G -- --x").  CLI11 hands them back to
    // the top level, which takes them for its own options or as strays, once
    // each of a command's arguments has a value; a last, hidden argument of
    // each command, which its other arguments leave empty, keeps them with
    // the command.  What lands there is an argument not expected (a list of
    // names, as check's and reload's, takes them all before).
    std::map<const CLI::App*, std::vector<std::string>> rest;
    // With an empty filter CLI11 returns every command, not only those parsed. The loop must
    // therefore follow the last add_subcommand: a command added after it would have no hidden
    // argument, and the check after the parse would not see its strays.
    for (CLI::App* sub : cli.get_subcommands({})) {
        sub->group("Commands");
        sub->fallthrough();
        sub->set_help_flag("-h,--help", "Show this help and end");
        // The option holds a reference to rest[sub]. A std::map does not move its entries when
        // others are inserted, so the references made in earlier rounds stay valid; a growing
        // vector of lists would break them. The empty group keeps the argument out of the help.
        CLI::Option* strays = sub->add_option(kRest, rest[sub])->group("");
        // CLI11 takes one list of any length a command.
        if (sub == check || sub == reload || sub == dump || sub == copy || sub == find) strays->expected(1);
    }
    // The commands on single entries show an example each.
    const std::pair<CLI::App*, const char*> examples[] = {
        {list, "Example: talvero list OS2.INI PM_National"},
        {get, "Example: talvero get OS2.INI PM_National iCountry"},
        {set, "Examples: talvero set OS2.INI PM_National iCountry 49\n"
              "          talvero set APP.INI Window Width --number 800 --existing"},
        {del, "Example: talvero delete APP.INI Window Width --existing"},
        {copy, "Example: talvero copy OLD.INI APP.INI Window --replace --dry-run"},
        {find, "Example: talvero find -i width OS2.INI APP.INI"},
        {remove, "Example: talvero remove Games --program Reversi --dry-run"},
        {dump, "Example: talvero dump OS2.INI PM_National PM_Colors > settings.txt"},
        {load, "Example: talvero load --merge settings.txt OS2.INI"},
    };
    // footer() replaces the text and does not add to it, so a command belongs in one of these two
    // loops, not in both. remove has an example and also obeys --user and --system, hence its
    // special case here. check, diff and help are in neither loop and keep the footer inherited
    // from the top level.
    for (const auto& [sub, example] : examples)
        sub->footer(std::string(example) + "\n" + (sub == remove ? kGlobalOptions : "") + kFooter);
    for (CLI::App* sub : {groups, extract, reload, backup, browse, restore, verify})
        sub->footer(std::string(kGlobalOptions) + kFooter);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Requests for help and for the version arrive here as well as real errors: CLI11 throws
        // them as exceptions derived from ParseError. UsageError's answer is the exit status.
        return UsageError(cli, e, argc, argv);
    }

    // At most the command given can have strays, so the map's order by address does not matter. In
    // "get F.INI App Key -- --x" the three names fill FILE, APP and KEY, "--x" lands in the hidden
    // argument, and the run ends with kUsage before any profile is opened.
    for (const auto& [sub, more] : rest) {
        if (sub->count(kRest) == 0) continue;
        Say(NotExpected(more, "'talvero " + sub->get_name() + " --help'"));
        return kUsage;
    }

    // - stands for standard input where a command reads, once in a run;
    // where a profile is written it is a usage error, not a file called -.
    if ((extract->parsed() && RefuseDash(to, "extract", texts::kAProfile)) ||
        (load->parsed() && RefuseDash(file, "load", texts::kAProfile)) ||
        (backup->parsed() && RefuseDash(dir, "backup", texts::kItsProfiles)) ||
        (set->parsed() && RefuseDash(file, "set", texts::kAProfile)) ||
        (del->parsed() && RefuseDash(file, "delete", texts::kAProfile)) ||
        (copy->parsed() && RefuseDash(target, "copy", texts::kAProfile)) ||
        (remove->parsed() && RefuseDash(removeIn, "remove", texts::kAProfile)) ||
        (browse->parsed() && RefuseDash(file, "browse", texts::kAProfile)))
        return kUsage;
    // Standard input can be read through only once, so a second - would find nothing left. "diff -
    // -" counts 2 and is refused; "diff - B.INI" counts 1 and goes on. The other commands are not
    // counted here.
    for (const auto& [sub, dashes] : {std::pair{diff, int(IsStandardInput(first)) + int(IsStandardInput(second))},
                                      std::pair{check, int(std::count(files.begin(), files.end(), "-"))},
                                      std::pair{find, int(std::count(files.begin(), files.end(), "-"))}}) {
        if (!sub->parsed() || dashes < 2) continue;
        Say(texts::DashOnce(sub->get_name()));
        return kUsage;
    }

    if (help->parsed()) {
        // The program's help: cli.help() would give that of help itself, the command given.
        if (helpTopic.empty()) {
            // The formatter is called directly with the top-level parser, which lists all the
            // commands.
            const std::string whole = cli.get_formatter()->make_help(&cli, cli.get_name(), CLI::AppFormatMode::Normal);
            return Emit(whole) ? kDone : kFailed;
        }
        // The topic must be a command's exact name; "talvero" is put before it in the usage line.
        // "help copy" prints what "copy --help" does, while a name that matches nothing ends with
        // kUsage.
        for (CLI::App* sub : cli.get_subcommands({})) {
            if (sub->get_name() == helpTopic) return Emit(sub->help("talvero")) ? kDone : kFailed;
        }
        Say(texts::UnknownCommand(helpTopic));
        return kUsage;
    }
    if (groups->parsed()) {
        // An empty name ("$FILE" of a script, unset) names no file: it is
        // not the user profile, which only the absence of FILE stands for.
        if (groups->count("FILE") > 0 && file.empty()) {
            Say(texts::kNoProfileFile);
            return kFailed;
        }
        return Groups(options, file, json);
    }
    if (browse->parsed()) {
        // The same rule as for groups: an empty FILE that was given is an error, and only a FILE
        // left out stands for the user profile.
        if (browse->count("FILE") > 0 && file.empty()) {
            Say(texts::kNoProfileFile);
            return kFailed;
        }
        // A caller that passed no ScreenStart has no way to open the browser, so nothing is filled
        // in.
        if (screen == nullptr) return kUsage;
        screen->file = file;
        screen->user = options.user;
        screen->system = options.system;
        // Nothing has been opened at this point. kScreen is negative, so that it cannot be
        // mistaken for an exit status; the caller has to act on it.
        return kScreen;
    }
    if (extract->parsed()) return Extract(options, group, programs, dryRun, to, json);
    if (reload->parsed()) return Reload(options, file, groupNames, dryRun, programs, json);
    if (backup->parsed()) return Backup(options, dir, dryRun, json);
    if (restore->parsed()) {
        // Either a backup's directory or --undo, not both and not neither.
        if (undo == (restore->count("DIR") > 0)) {
            Say(undo ? texts::kUndoTakesNoDirectory : texts::kRestoreNeedsDirectory);
            return kUsage;
        }
        return Restore(options, dir, undo, dryRun, json);
    }
    // Set before the two commands run, so that Run can read it whatever status they return. The
    // commands dispatched above have already returned and leave it false.
    compares = verify->parsed() || diff->parsed();
    if (verify->parsed()) return Verify(options, dir, lines, json);
    if (check->parsed()) return Check(files, json);
    if (dump->parsed()) return Dump(file, appNames);
    if (load->parsed()) return Load(textPath, file, force, merge, dryRun, json);
    if (diff->parsed()) return Diff(first, second, json);
    if (list->parsed()) return List(file, optionalApp, json);
    if (get->parsed()) return Get(file, appName, keyName, raw, json);
    if (set->parsed()) {
        // Judged by count and not by the text, so that an empty VALUE ("") is a value given and
        // not a missing one.
        if (set->count("VALUE") > 0) setValue.value = setText;
        return Set(file, appName, keyName, setValue, existing, fresh, dryRun, json);
    }
    if (del->parsed()) return Delete(file, appName, optionalKey, existing, dryRun, json);
    if (copy->parsed()) return Copy(file, target, copyNames, replace, dryRun, json);
    if (find->parsed()) return Find(findText, files, findHow);
    if (remove->parsed()) return Remove(options, group, programs, removeIn, dryRun, json);
    // Each command declared above has its branch, so a parsed command does not get here. A new
    // command needs a branch of its own, and a RefuseDash test as well if it writes a profile.
    return kUsage;
}

}  // namespace

// Wraps RunCommand in the layer's in-place reading and corrects its status afterwards. Reading in
// place has a price: a file that another program changes during the command may have been read
// half old and half new, so the layer is asked about that before the status is believed.
int Run(int argc, char** argv, ScreenStart* screen) {
    // A command holds its profiles for a moment: large files are read in
    // place, which spares copying them into memory.
    platform::PrfReadFilesInPlace(true);
    bool compares = false;
    int status = RunCommand(argc, argv, screen, compares);
    const bool changed = platform::PrfReadInPlaceChanged();
    // Switched off again because the process may go on: after browse the caller starts the
    // interactive program, which holds profiles for longer than a moment.
    platform::PrfReadFilesInPlace(false);
    if (changed) {
        // A status that already tells of a failure is kept. If a file changed, check's 0 becomes 1
        // and a usage error stays 2, but diff's 0 or 1 becomes 2, since neither "equal" nor
        // "different" can be relied on.
        Say(texts::kChangedWhileRead);
        // A comparison of bytes that are not the file's is no result.
        if (compares)
            status = kTrouble;
        else if (status == kDone)
            status = kFailed;
    }
    return status;
}


}  // namespace talvero::cli
