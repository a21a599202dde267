#include "tool/cli/CommandLine.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "db/Location.h"
#include "session/Payments.h"
#include "session/Plot.h"
#include "session/Status.h"
#include "station/StationServer.h"
#include "tool/common/Counted.h"
#include "tool/common/Failure.h"
#include "tool/common/QtMessages.h"
#include "tool/common/TableData.h"
#include "tool/common/ToolError.h"
#include "tool/csv/CsvExport.h"
#include "tool/csv/CsvImport.h"
#include "tool/data/Check.h"
#include "tool/data/Create.h"
#include "tool/data/Grant.h"
#include "tool/data/Merge.h"
#include "tool/data/Passwd.h"
#include "tool/simulated/Simulate.h"

namespace tool {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kExportedDamaged = 3;  // export: the files hold what a damaged file let be read

struct Arguments {
    QStringList positional;
    std::map<QString, QString> options;  // a flag maps to an empty text
    std::function<QDateTime()> now;      // the session's clock
    bool has(const QString& option) const { return options.count(option) > 0; }
    QString value(const QString& option) const {
        const auto found = options.find(option);
        return found == options.end() ? QString() : found->second;
    }
};

struct Command {
    const char* name;
    const char* synopsis;
    const char* help;
    int minPositional;
    int maxPositional;
    QStringList flags;         // options without a value
    QStringList valueOptions;  // options followed by a value
    std::function<int(const Arguments&, QTextStream&)> run;
    bool drawsPictures = false;  // needs the GUI part of Qt (offscreen), never a window
};

constexpr bool kDrawsPictures = true;

class UsageError : public ToolError {
    using ToolError::ToolError;
};

Arguments Parse(const Command& command, const QStringList& words) {
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (optionsEnded || !word.startsWith(QLatin1String("--")) || word == QLatin1String("-")) {
            arguments.positional << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const int equals = word.indexOf(QLatin1Char('='));
        const QString name = word.left(equals < 0 ? word.size() : equals);
        if (name == QLatin1String("--help") || command.flags.contains(name)) {
            if (equals >= 0) throw UsageError(QStringLiteral("%1 takes no value").arg(name));
            arguments.options[name] = QString();
        } else if (command.valueOptions.contains(name)) {
            if (equals >= 0)
                arguments.options[name] = word.mid(equals + 1);
            else if (i + 1 < words.size())
                arguments.options[name] = words[++i];
            else
                throw UsageError(QStringLiteral("%1 needs a value").arg(name));
        } else {
            throw UsageError(QStringLiteral("unknown option %1").arg(name));
        }
    }
    if (arguments.has(QStringLiteral("--help"))) return arguments;
    if (arguments.positional.size() < command.minPositional)
        throw UsageError(QStringLiteral("too few arguments"));
    if (arguments.positional.size() > command.maxPositional)
        throw UsageError(QStringLiteral("too many arguments"));
    // An empty word is a slip of the shell (an unset variable), never a path or a name.
    if (arguments.positional.contains(QString()))
        throw UsageError(QStringLiteral("an empty argument"));
    for (const QString& option : command.valueOptions) {
        if (arguments.has(option) && arguments.value(option).isEmpty())
            throw UsageError(QStringLiteral("%1 needs a value").arg(option));
    }
    return arguments;
}

int Create(const Arguments& a, QTextStream& out) {
    CreateDatabase(a.positional[0]);
    out << "created the empty experiment database " << db::LocationForMessages(a.positional[0])
        << '\n';
    return kDone;
}

int Demo(const Arguments& a, QTextStream& out) {
    CreateDemoDatabase(a.positional[0]);
    out << "created the demo database " << db::LocationForMessages(a.positional[0])
        << " (versions TankP, TankT, StoreP, StoreT; "
        << "experimenter account '" << kDemoUser << "', password '" << kDemoPassword << "')\n";
    return kDone;
}

// Warnings are printed and counted apart: a version with warnings only still runs.
int Check(const Arguments& a, QTextStream& out) {
    const QString& path = a.positional[0];
    const StationCheck station = db::IsServerLocation(path) ? StationCheck{} : CheckStation(path);
    if (!station.server.isEmpty())
        out << path << " is a station's file that records to "
            << db::LocationForMessages(station.server)
            << ": checked there, through the station's login '" << station.login
            << "', as the program at the station reads it\n";
    const std::vector<Problem> problems =
        station.server.isEmpty() ? CheckDatabase(path) : station.problems;
    for (const Problem& problem : problems) out << problem.text() << '\n';
    out << CheckSummary(problems) << '\n';
    return Refusals(problems) == 0 ? kDone : kFailed;
}

// Ctrl+C during an import or export cancels it as the window's Cancel does: the work stops at
// its next row and leaves the database and the folder as they were. A second Ctrl+C ends the
// program at once.
Progress* g_interruptible = nullptr;

extern "C" void CancelOnInterrupt(int) {
    if (g_interruptible) g_interruptible->cancel();
    std::signal(SIGINT, SIG_DFL);
}

class InterruptCancels {
  public:
    explicit InterruptCancels(Progress& progress) {
        g_interruptible = &progress;
        previous_ = std::signal(SIGINT, CancelOnInterrupt);
    }
    ~InterruptCancels() {
        std::signal(SIGINT, previous_);
        g_interruptible = nullptr;
    }
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;

  private:
    void (*previous_)(int) = SIG_DFL;
};

ImportResult ImportAllOrNothing(const Arguments& a, bool replace) {
    const InterruptCancels interruptCancels(ProgressForStderr());
    try {
        if (a.positional.size() == 3)
            return ImportTableFile(a.positional[0], a.positional[1], a.positional[2], replace,
                                   ProgressForStderr());
        return ImportFolder(a.positional[0], a.positional[1], replace, ProgressForStderr());
    } catch (const Cancelled&) {
        throw;
    } catch (const ToolError& error) {
        // The rule book's messages are sentences; the note continues the last one.
        QString message = error.message();
        if (message.endsWith(QLatin1Char('.'))) message.chop(1);
        throw ToolError(message + QStringLiteral("; nothing was imported"));
    }
}

int Import(const Arguments& a, QTextStream& out) {
    const bool replace = a.has(QStringLiteral("--replace"));
    if (a.positional.size() == 2 && QFileInfo(a.positional[1]).isFile())
        throw UsageError(QStringLiteral("%1 is not a folder; to import one file, name its table: "
                                        "import PATH TABLE FILE.csv")
                             .arg(a.positional[1]));
    if (a.positional.size() == 2 && !QFileInfo::exists(a.positional[1]))
        throw ToolError(
            QStringLiteral("%1: no such folder; nothing was imported").arg(a.positional[1]));
    if (!db::IsServerLocation(a.positional[0]) && !QFileInfo::exists(a.positional[0]))
        throw ToolError(QStringLiteral("%1: no such file; make the experiment database first with "
                                       "fluxmere-db create %1 (or demo %1), then import")
                            .arg(a.positional[0]));
    const ImportResult imported = ImportAllOrNothing(a, replace);
    for (const ImportedTable& table : imported.tables) {
        if (table.keptRecordedRows)
            out << table.table << ": left as it was (it holds recorded rows, which --replace "
                << "never deletes)\n";
        else
            out << table.table << ": " << Counted(table.rows, "row", "rows")
                << (replace ? " (replacing the old ones)\n" : " added\n");
    }
    // Written all the same: the version runs, but the experimenter should know.
    for (const Problem& warning : imported.warnings) out << warning.text() << '\n';
    return kDone;
}

int Export(const Arguments& a, QTextStream& out) {
    const ExportFilter filter{a.value(QStringLiteral("--version")),
                              a.value(QStringLiteral("--subject")),
                              a.has(QStringLiteral("--no-simulated"))};
    const ExistingFiles existing =
        a.has(QStringLiteral("--overwrite")) ? ExistingFiles::Overwrite : ExistingFiles::Refuse;
    const InterruptCancels interruptCancels(ProgressForStderr());
    const ExportResult exported =
        ExportDatabase(a.positional[0], a.positional[1], filter, ProgressForStderr(), existing);
    for (const QString& line : ExportReport(exported, a.positional[1])) out << line << '\n';
    return exported.damage.isEmpty() ? kDone : kExportedDamaged;
}

QSize PlotSize(const Arguments& a) {
    if (!a.has(QStringLiteral("--size"))) return QSize(1000, 700);
    const auto match = QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"))
                           .match(a.value(QStringLiteral("--size")));
    if (!match.hasMatch())
        throw UsageError(QStringLiteral("--size needs WIDTHxHEIGHT in pixels, such as 1000x700"));
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

int Plot(const Arguments& a, QTextStream& out) {
    PlotRun(a.positional[0], a.positional[1], a.positional[2], a.positional[3], PlotSize(a),
            a.has(QStringLiteral("--no-simulated")));
    out << "wrote " << a.positional[3] << '\n';
    return kDone;
}

// A number option within [least, most], or its default when not given.
double NumberOption(const Arguments& a, const QString& option, double fallback, double least,
                    double most) {
    if (!a.has(option)) return fallback;
    bool ok = false;
    const double value = a.value(option).toDouble(&ok);
    if (!ok || !(value >= least && value <= most))
        throw UsageError(QStringLiteral("%1 needs a number from %2 to %3, not '%4'")
                             .arg(option)
                             .arg(least)
                             .arg(most)
                             .arg(a.value(option)));
    return value;
}

long long WholeOption(const Arguments& a, const QString& option, long long fallback,
                      long long least, long long most) {
    const double value = NumberOption(a, option, static_cast<double>(fallback),
                                      static_cast<double>(least), static_cast<double>(most));
    if (value != std::floor(value))
        throw UsageError(QStringLiteral("%1 needs a whole number").arg(option));
    return static_cast<long long>(value);
}

SimulateOptions SimulateOptionsOf(const Arguments& a) {
    SimulateOptions options;
    options.databasePath = a.positional[0];
    options.start = a.now();
    options.version = a.positional[1];
    StrategyOptions& strategy = options.strategy;
    strategy.name = a.has(QStringLiteral("--strategy")) ? a.value(QStringLiteral("--strategy"))
                                                        : QStringLiteral("heuristic");
    strategy.scriptFile = a.value(QStringLiteral("--script"));
    strategy.participant = a.value(QStringLiteral("--participant"));
    strategy.participantVersion = a.has(QStringLiteral("--from-version"))
                                      ? a.value(QStringLiteral("--from-version"))
                                      : options.version;
    strategy.alpha = NumberOption(a, QStringLiteral("--alpha"), strategy.alpha, 0, 1);
    strategy.beta = NumberOption(a, QStringLiteral("--beta"), strategy.beta, 0, 1);
    strategy.low = NumberOption(a, QStringLiteral("--min"), strategy.low, 0, 1e9);
    strategy.high = NumberOption(a, QStringLiteral("--max"), strategy.high, 0, 1e9);
    options.runs = static_cast<int>(WholeOption(a, QStringLiteral("--runs"), 1, 1, 1000000));
    options.jobs = static_cast<int>(WholeOption(a, QStringLiteral("--jobs"),
                                                std::max(1, QThread::idealThreadCount()), 1, 1024));
    options.seed = static_cast<std::uint32_t>(
        WholeOption(a, QStringLiteral("--seed"), 1, 0, 4294967295LL - options.runs));
    options.submitAfterMs =
        static_cast<int>(WholeOption(a, QStringLiteral("--submit-at"), 0, 0, 2147483647));
    options.record = a.has(QStringLiteral("--record"));
    if (a.has(QStringLiteral("--subject")))
        options.subjectPrefix = a.value(QStringLiteral("--subject"));
    return options;
}

int Simulate(const Arguments& a, QTextStream& out) {
    const SimulateOptions options = SimulateOptionsOf(a);
    const QSize size = PlotSize(a);
    const Pilot pilot = tool::Simulate(options);
    PrintPilot(pilot, out);
    if (a.has(QStringLiteral("--csv"))) {
        WritePilotCsv(pilot, a.value(QStringLiteral("--csv")));
        out << "wrote " << a.value(QStringLiteral("--csv")) << '\n';
    }
    if (a.has(QStringLiteral("--plot"))) {
        PlotPilot(pilot, a.value(QStringLiteral("--plot")), size);
        out << "wrote " << a.value(QStringLiteral("--plot")) << '\n';
    }
    if (options.record)
        out << "recorded "
            << Counted(static_cast<long long>(pilot.runs.size()), "simulated participant",
                       "simulated participants")
            << '\n';
    return kDone;
}

int Backup(const Arguments& a, QTextStream& out) {
    OpenExperimentDatabase(a.positional[0], db::OpenMode::ReadOnly)->backupTo(a.positional[1]);
    out << "copied " << a.positional[0] << " to " << a.positional[1] << '\n';
    return kDone;
}

int Merge(const Arguments& a, QTextStream& out) {
    const InterruptCancels interruptCancels(ProgressForStderr());
    for (const MergedStation& station :
         MergeStations(a.positional[0], a.positional.mid(1), ProgressForStderr()))
        out << station.text() << '\n';
    return kDone;
}

int Passwd(const Arguments& a, QTextStream& out) {
    // A wrong path is named before the password is asked for.
    auto connection = OpenExperimentDatabase(a.positional[0], db::OpenMode::ReadWrite);
    const QString password = ReadNewPassword(stdin, stderr);
    const bool added = SetExperimenterPassword(*connection, a.positional[1], password);
    out << PasswordSetText(a.positional[1], added) << '\n';
    return kDone;
}

QDateTime SinceOption(const Arguments& a) {
    const QString since = a.has(QStringLiteral("--since")) ? a.value(QStringLiteral("--since"))
                                                           : QStringLiteral("today");
    const QDateTime start = SessionStart(since, a.now().date());
    if (!start.isValid())
        throw UsageError(QStringLiteral("--since needs today, yyyy-mm-dd or yyyy-mm-ddThh:mm, not "
                                        "'%1'")
                             .arg(since));
    return start;
}

int Status(const Arguments& a, QTextStream& out) {
    if (a.has(QStringLiteral("--csv")) && a.has(QStringLiteral("--watch")))
        throw UsageError(QStringLiteral("--watch redraws the table; it does not go with --csv"));
    PrintStatus({a.positional[0], SinceOption(a), a.has(QStringLiteral("--csv")),
                 a.has(QStringLiteral("--watch")), a.now},
                out);
    return kDone;
}

int Payments(const Arguments& a, QTextStream& out) {
    const QDateTime since = SinceOption(a);
    SessionReader reader(since, a.has(QStringLiteral("--simulated")));
    {
        auto connection = OpenExperimentDatabase(a.positional[0], db::OpenMode::ReadOnly);
        reader.read(*connection);
    }
    const std::vector<Payment> payments = PaymentsOf(reader.runs());
    out << PaymentsText(payments);
    if (a.has(QStringLiteral("--csv"))) {
        WritePaymentsCsv(payments, a.value(QStringLiteral("--csv")));
        out << "wrote " << a.value(QStringLiteral("--csv")) << '\n';
    }
    if (a.has(QStringLiteral("--pdf"))) {
        WritePaymentsPdf(payments, {db::LocationForMessages(a.positional[0]), since, a.now()},
                         a.value(QStringLiteral("--pdf")));
        out << "wrote " << a.value(QStringLiteral("--pdf")) << '\n';
    }
    return kDone;
}

// A station is pointed only at a server that holds an experiment, so that it cannot start
// against an empty or mistyped database.
void RequireExperimentOnServer(const QString& server) {
    if (!db::IsServerLocation(server))
        throw UsageError(QStringLiteral("'%1' is not a server's address; give "
                                        "postgresql://user:password@host/database")
                             .arg(server));
    if (!OpenExperimentDatabase(server, db::OpenMode::ReadOnly)
             ->tableExists(QStringLiteral("tblSetup")))
        throw ToolError(QStringLiteral("%1 holds no experiment database; make one there with "
                                       "fluxmere-db create or import first")
                            .arg(db::LocationForMessages(server)));
}

// Every participant account can read a station's file: it never holds the owner's keys.
void RequireStationLogin(const QString& server) {
    auto connection = OpenExperimentDatabase(server, db::OpenMode::ReadOnly);
    if (!connection->holdsOwnersRights()) return;
    throw ToolError(QStringLiteral("'%1' owns the lab's database or is a superuser, and every "
                                   "participant account can read a station's file; give the "
                                   "stations a login of their own with fluxmere-db grant %2 ROLE "
                                   "and point them at that login")
                        .arg(connection->loginName(), db::LocationForMessages(server)));
}

int Grant(const Arguments& a, QTextStream& out) {
    const QString& server = a.positional[0];
    RequireExperimentOnServer(server);
    GrantStationRights(server, a.positional[1]);
    out << "'" << a.positional[1] << "' holds a station's rights on "
        << db::LocationForMessages(server) << " and nothing more; point the stations at it with: "
        << "fluxmere-db station data/Hydrovat.mdb postgresql://" << a.positional[1]
        << ":PASSWORD@HOST/DATABASE\n";
    return kDone;
}

int Station(const Arguments& a, QTextStream& out) {
    const QString& file = a.positional[0];
    if (db::IsServerLocation(file))
        throw UsageError(
            QStringLiteral("PATH is the station's own database file, such as "
                           "data/Hydrovat.mdb"));
    if (a.has(QStringLiteral("--remove"))) {
        if (a.positional.size() > 1) throw UsageError(QStringLiteral("--remove takes no server"));
        out << file
            << (station::Unpoint(file) ? " records into itself again\n"
                                       : " named no lab server; it records into itself\n");
        return kDone;
    }
    if (a.positional.size() == 2) {
        RequireExperimentOnServer(a.positional[1]);
        RequireStationLogin(a.positional[1]);
        station::PointAt(file, a.positional[1]);
        out << file << " now records to " << db::LocationForMessages(a.positional[1]) << '\n';
        return kDone;
    }
    const QString server = station::ServerOf(file);
    if (server.isEmpty())
        out << file << " records into itself (it names no lab server)\n";
    else
        out << file << " records to " << db::LocationForMessages(server) << '\n';
    return kDone;
}

// The window is a program of its own beside this one, so that the tool itself needs no
// widgets and runs where there is no display. It takes this process's place, so that Ctrl+C,
// a kill and the exit status reach it directly.
int Monitor(const Arguments& a, QTextStream&) {
    const long long interval = WholeOption(a, QStringLiteral("--interval"), 1000, 20, 60000);
    const QByteArray program = QFile::encodeName(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fluxmere-monitor")));
    const QList<QByteArray> arguments = {program, QFile::encodeName(a.positional[0]),
                                         SinceOption(a).toString(Qt::ISODate).toUtf8(),
                                         QByteArray::number(interval)};
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments) argv.push_back(const_cast<char*>(argument.data()));
    argv.push_back(nullptr);
    execv(program.constData(), argv.data());
    throw ToolError(
        QStringLiteral("%1 could not be started: %2")
            .arg(QFile::decodeName(program), QString::fromLocal8Bit(std::strerror(errno))));
}

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"create",
         "create PATH",
         "Creates an empty experiment database with every table. An existing file is never "
         "overwritten.",
         1,
         1,
         {},
         {},
         Create},
        {"demo",
         "demo PATH",
         "Creates the demo database: versions TankP and TankT (tank, gallons) and StoreP and "
         "StoreT\n"
         "(store, people), participant-paced (P) and time-driven (T), their scenarios, delay "
         "scenarios\n"
         "and scale labels, and the experimenter account 'experimenter' with the password "
         "'fluxmere'.",
         1,
         1,
         {},
         {},
         Demo},
        {"check",
         "check PATH",
         "Reads the whole file for damage and names it first (\"database file: damaged: ...\").\n"
         "Then checks the configuration and prints every problem with its table, row and column: "
         "a\n"
         "scenario or delay scenario without rows, MaxTrial beyond the scenario's periods, a "
         "scale\n"
         "that cannot be drawn, initial orders the login refuses, duplicate versions, missing\n"
         "numbers, no experimenter account, a password stored in clear. Rows are counted in\n"
         "table order, as in an imported CSV.\n"
         "The login refuses what is reported without a tag; \"warning:\" marks what runs but is\n"
         "suspicious, such as a change of delay that makes placed orders fall due twice or never.\n"
         "A station's file that names a lab server is checked on the server, through the\n"
         "station's login, as the program there reads it (the accounts are then the server's to\n"
         "check); a station's file holding a login that owns the database or is a superuser is a\n"
         "problem. The last line counts both (\"no problems found; 2 warnings\"). Exit code 1\n"
         "when there is a problem; warnings alone exit 0.",
         1,
         1,
         {},
         {},
         Check},
        {"import",
         "import PATH TABLE FILE.csv [--replace]\nimport PATH FOLDER [--replace]",
         "Adds the rows of a CSV file to a table, or of every TABLE.csv file in a folder to its "
         "table.\n"
         "The first line names the columns (any letter case, any order; columns left out get no\n"
         "value). Every cell is checked against its column's type: numbers with a point, booleans\n"
         "TRUE/FALSE (any letter case) or -1/0, dates yyyy-mm-dd, times hh:mm:ss. A line of empty\n"
         "cells is skipped. The segments of a delay scenario take effect in the order of their\n"
         "SegmentNumber; a file without that column numbers them by its lines, after any segments\n"
         "the scenario already has. A password in tblPasswords is stored as its salted hash; a\n"
         "stored hash from another database is kept as it is. What check would report as stopping "
         "a\n"
         "version (and a version named twice) is refused with its file, line and column. Nothing "
         "is\n"
         "written unless every row is right; Ctrl+C cancels the import, writing nothing.\n"
         "  --replace   replace the table's rows instead of adding to them; recorded rows\n"
         "              (dat tables) are never deleted",
         2,
         3,
         {"--replace"},
         {},
         Import},
        {"export",
         "export PATH OUTDIR [--version V] [--subject S] [--overwrite] [--no-simulated]",
         "Writes every table except tblPasswords to OUTDIR/TABLE.csv (UTF-8, header row, RFC "
         "4180,\n"
         "ISO 8601 dates and times, booleans TRUE/FALSE) and OUTDIR/codebook.md, which describes\n"
         "each column and holds a fingerprint of each version's configuration. OUTDIR must be\n"
         "new or empty. The files appear there together once all are complete; a failure, or\n"
         "Ctrl+C, leaves OUTDIR as it was. A damaged database file is exported as far as it can be "
         "read,\n"
         "the damage is named, and the exit code is 3.\n"
         "  --version V   only version V, with its scenarios and labels\n"
         "  --subject S   only participant S's recorded rows\n"
         "  --overwrite   export into a folder that holds files, writing over earlier exports\n"
         "  --no-simulated   leave out the participants fluxmere-db simulate recorded",
         2,
         2,
         {"--overwrite", "--no-simulated"},
         {"--version", "--subject"},
         Export},
        {"plot",
         "plot PATH SUBJECT VERSION OUT.png [--size WIDTHxHEIGHT] [--no-simulated]",
         "Draws a participant's run: the amount per period against the goal and its bonus band, "
         "and\n"
         "the orders beside the environment's flows, from the event log.\n"
         "  --size WxH   picture size in pixels (default 1000x700)\n"
         "  --no-simulated   refuse a participant fluxmere-db simulate recorded",
         4,
         4,
         {"--no-simulated"},
         {"--size"},
         Plot,
         kDrawsPictures},
        {"simulate",
         "simulate PATH VERSION [--strategy S] [options]",
         "Plays the version with simulated participants, headless and in milliseconds, through "
         "the\n"
         "program's own period cycle, scoring and recording, and prints per run the final amount,\n"
         "the periods inside the bonus band, the money earned (the earnings message's figure) and\n"
         "the largest deviation from the goal, and over several runs their mean, spread, minimum\n"
         "and maximum. A version the login refuses is refused with the login's message.\n"
         "  --strategy S         scripted, replay, heuristic (default), naive, none or random\n"
         "  --script FILE.csv    scripted: lines period,inflow,outflow[,submit_ms] after that "
         "header\n"
         "  --participant NAME   replay: the orders this participant submitted ...\n"
         "  --from-version V     ... in version V (default: VERSION)\n"
         "  --alpha A --beta B   heuristic: order A x (goal - amount) - B x (on order), never "
         "below\n"
         "                       zero, in whole units (defaults 0.5 and 0.5); naive: B = 0\n"
         "  --min A --max B      random: whole orders from A to B (defaults 0 and 10)\n"
         "  --runs N --seed S    N runs with the seeds S, S+1, ... (defaults 1 and 1)\n"
         "  --jobs N             plays N runs side by side, with the results of one job (default:\n"
         "                       the number of cores); recorded runs play one at a time\n"
         "  --submit-at MS       time-driven: Submit MS milliseconds after the period opens (0)\n"
         "  --csv FILE.csv       the per-run figures as CSV\n"
         "  --plot FILE.png      every run's amount against the goal and band, and the orders\n"
         "  --size WxH           picture size in pixels (default 1000x700)\n"
         "  --record             record each run as a participant marked Simulated in datSubject,\n"
         "                       named PREFIX-STRATEGY-SEED; a run is recorded whole or not at "
         "all\n"
         "  --subject PREFIX     the names' prefix (default sim)",
         2,
         2,
         {"--record"},
         {"--strategy", "--script", "--participant", "--from-version", "--alpha", "--beta", "--min",
          "--max", "--runs", "--jobs", "--seed", "--submit-at", "--csv", "--plot", "--size",
          "--subject"},
         Simulate,
         kDrawsPictures},
        {"backup",
         "backup PATH COPY",
         "Copies the database into the new file COPY, which the same password opens, while\n"
         "stations go on recording: the copy holds every write that was complete when it was\n"
         "taken. COPY appears only once it is complete and reads back without damage; an\n"
         "existing file is never written over. Take one after every session.",
         2,
         2,
         {},
         {},
         Backup},
        {"merge",
         "merge LAB STATION...",
         "Appends what the stations recorded into their own files (the dat tables) to the lab's\n"
         "file LAB, participant by participant. A participant LAB holds with the same rows is\n"
         "left as it is, so merging a file again adds nothing. Refused, with nothing written: a\n"
         "participant recorded in two files with different rows, a version LAB lacks or\n"
         "configures differently from the station, a file named twice. Ctrl+C cancels the\n"
         "merge, writing nothing.",
         2,
         1000000,
         {},
         {},
         Merge},
        {"passwd",
         "passwd PATH USER",
         "Adds an experimenter account or sets its password. The password, of at least 8\n"
         "characters, is read from the terminal without echo (typed twice), or as one line\n"
         "from a pipe. It is stored as a salted slow hash (PBKDF2-HMAC-SHA256), never as\n"
         "typed; an account an earlier program stored in clear (check warns of it) is stored\n"
         "hashed from then on.",
         2,
         2,
         {},
         {},
         Passwd},
        {"status",
         "status PATH [--since WHEN] [--csv] [--watch]",
         "One line per participant of the session: station, participant, version, period n of\n"
         "MaxTrial, amount, goal, bonus so far, seconds since the last recorded event and the\n"
         "state: running; waiting for the participant (registering, or Submit offered in a\n"
         "participant-paced version); finished; stalled (the station's heartbeat stopped 30 s "
         "ago,\n"
         "its program ended before the last period, or no event for longer than the version's\n"
         "pauses and period clock explain, plus 10 s);\n"
         "resumed (a later login continued the run). Simulated participants are left out.\n"
         "  --since WHEN   participants registered or recording since WHEN: today (default),\n"
         "                 yyyy-mm-dd or yyyy-mm-ddThh:mm\n"
         "  --csv          the table as CSV, with the seconds since the station's last heartbeat\n"
         "  --watch        redraw the table every second until Ctrl+C",
         1,
         1,
         {"--csv", "--watch"},
         {"--since"},
         Status},
        {"monitor",
         "monitor PATH [--since WHEN] [--interval MS]",
         "The session in a window, as status shows it, refreshed every second: per participant a\n"
         "small picture of the amount's path against the goal and its bonus band; stalled rows in\n"
         "red, finished ones in green, resumed ones in yellow. It only reads: a connection opened\n"
         "for each refresh and closed at once, short reads that wait at most 0.2 s for a "
         "station's\n"
         "write and otherwise try again at the next refresh.\n"
         "  --since WHEN     as for status\n"
         "  --interval MS    refresh every MS milliseconds (default 1000)",
         1,
         1,
         {},
         {"--since", "--interval"},
         Monitor},
        {"payments",
         "payments PATH [--since WHEN] [--csv FILE.csv] [--pdf FILE.pdf] [--simulated]",
         "What each participant of the session earned, exactly as their earnings message said it\n"
         "(the bonus total rounded away from zero to whole dollars, as 00.00), whether they "
         "finished or\n"
         "stopped early and in which period, and the total. Participants without a recorded\n"
         "period are left out.\n"
         "  --since WHEN      participants registered or recording since WHEN: today (default),\n"
         "                    yyyy-mm-dd or yyyy-mm-ddThh:mm\n"
         "  --csv FILE.csv    the sheet as CSV, with a closing total row\n"
         "  --pdf FILE.pdf    a printable A4 sheet with the date, the versions and a line for\n"
         "                    each participant's signature\n"
         "  --simulated       include the participants fluxmere-db simulate recorded",
         1,
         1,
         {"--simulated"},
         {"--since", "--csv", "--pdf"},
         Payments,
         kDrawsPictures},
        {"grant",
         "grant postgresql://OWNER@HOST/DATABASE ROLE",
         "Gives the server's existing login role ROLE exactly what a station does, and takes any\n"
         "other right it held in the database away: read the versions, register a participant\n"
         "(never reading anyone's demographics back), read a run to continue it, record, claim\n"
         "a run, and have an experimenter's password checked by the server (never reading the\n"
         "accounts). It cannot delete, drop, alter or create anything. Run it with the login\n"
         "that owns the database; it first brings the database's tables up to this program's.\n"
         "Running it again, as after a new program, leaves the same rights. ROLE must not own\n"
         "the database nor be a superuser.",
         2,
         2,
         {},
         {},
         Grant},
        {"station",
         "station PATH [postgresql://USER:PASSWORD@HOST/DATABASE | --remove]",
         "Points a station at the lab server: its own database file PATH (data/Hydrovat.mdb "
         "beside\n"
         "the program) then names the server, and the program records every participant "
         "there. The\n"
         "login stays inside the encrypted file. The server must hold an experiment database.\n"
         "The login must be a station's (see grant): one that owns the database or is a\n"
         "superuser is refused, as every participant account can read the station's file.\n"
         "Without a server, shows the server the station records to (never the password).\n"
         "  --remove   the station records into its own file again",
         1,
         2,
         {"--remove"},
         {},
         Station},
    };
    return commands;
}

const Command* FindCommand(const QString& name) {
    const auto found = std::find_if(Commands().begin(), Commands().end(), [&](const Command& c) {
        return name == QLatin1String(c.name);
    });
    return found == Commands().end() ? nullptr : &*found;
}

void PrintOverview(QTextStream& stream) {
    stream << "fluxmere-db " << FLUXMERE_VERSION
           << ": prepares, checks and exports Fluxmere experiment databases.\n\n"
           << "Usage:\n";
    for (const Command& command : Commands()) {
        for (const QString& line : QString::fromUtf8(command.synopsis).split(QLatin1Char('\n')))
            stream << "  fluxmere-db " << line << '\n';
    }
    stream
        << "\nPATH is an experiment database file, or a lab server's database as\n"
           "postgresql://USER:PASSWORD@HOST/DATABASE (see the guide's lab server chapter).\n"
           "\nCtrl+C cancels import, export and merge: each stops at its next row and leaves the\n"
           "database and the folder as they were; a second Ctrl+C ends the program at once.\n"
        << "\nfluxmere-db COMMAND --help describes a command.\n";
}

void PrintHelp(const Command& command, QTextStream& stream) {
    const QStringList lines = QString::fromUtf8(command.synopsis).split(QLatin1Char('\n'));
    stream << "Usage: fluxmere-db " << lines.join(QStringLiteral("\n       fluxmere-db ")) << "\n\n"
           << command.help << '\n';
}

}  // namespace

int RunTool(const QStringList& arguments, QTextStream& out, QTextStream& err,
            const std::function<QDateTime()>& now) {
    if (arguments.isEmpty() || arguments[0] == QLatin1String("--help") ||
        arguments[0] == QLatin1String("help")) {
        PrintOverview(arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? kUsage : kDone;
    }
    const Command* command = FindCommand(arguments[0]);
    if (!command) {
        err << "fluxmere-db: unknown command '" << arguments[0]
            << "' (fluxmere-db --help lists them)\n";
        return kUsage;
    }
    QString failure;
    try {
        Arguments parsed = Parse(*command, arguments.mid(1));
        parsed.now = now;
        if (parsed.has(QStringLiteral("--help"))) {
            PrintHelp(*command, out);
            return kDone;
        }
        return command->run(parsed, out);
    } catch (const UsageError& error) {
        const QString synopsis =
            QString::fromUtf8(command->synopsis).section(QLatin1Char('\n'), 0, 0);
        err << "fluxmere-db " << command->name << ": " << error.message() << " (usage: fluxmere-db "
            << synopsis << ")\n";
        return kUsage;
    } catch (const std::exception& error) {
        failure = FailureText(error);
    }
    ProgressForStderr().abandon();
    err << "fluxmere-db " << command->name << ": " << failure << '\n';
    return kFailed;
}

int ToolMain(int argc, char** argv) {
    qInstallMessageHandler(QuietQtMessages);
    // Only a picture needs the GUI part of Qt; it never opens a window.
    std::unique_ptr<QCoreApplication> application;
    const Command* command = argc > 1 ? FindCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    if (command && command->drawsPictures) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = RunTool(application->arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}

}  // namespace tool
