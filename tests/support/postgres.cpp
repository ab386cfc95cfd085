#include "support/postgres.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/run.h"

namespace {

// Runs PostgreSQL's programs as the user who may: the postgres user when the
// tests run as root, else the tests' own user.
bool asRoot() { return geteuid() == 0; }

std::string tail(const std::string& text, std::size_t n = 2000) {
    return text.size() > n ? "..." + text.substr(text.size() - n) : text;
}

}  // namespace

std::filesystem::path postgresBinaries() {
    if (const char* named = std::getenv("KELVANO_PG_BIN"); named && *named) return named;
    // Debian puts each major version's programs under its own number; the
    // highest number is the newest.
    std::filesystem::path best;
    int bestVersion = -1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int version = std::stoi(name);
        if (version > bestVersion && std::filesystem::exists(entry.path() / "bin" / "initdb")) {
            bestVersion = version;
            best = entry.path() / "bin";
        }
    }
    return best;
}

PostgresServer::PostgresServer(const std::vector<std::string>& settings) : bin_(postgresBinaries()) {
    if (bin_.empty())
        throw std::runtime_error("no PostgreSQL server under /usr/lib/postgresql: run scripts/install-deps test");
    std::string name = (std::filesystem::temp_directory_path() / "kelvano-pg-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder for the PostgreSQL server");
    folder_ = name;
    if (asRoot()) {
        const passwd* postgres = getpwnam("postgres");
        if (!postgres || chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            std::filesystem::remove_all(folder_);
            throw std::runtime_error("the tests run as root, and there is no postgres user to own the cluster");
        }
    }

    // The watcher: a shell that waits on a pipe that only this process
    // holds open, and stops the server and removes its folder once the pipe
    // closes, which it does when this object goes or the process dies.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the watcher's pipe");
    const std::string cleanUp = "read line; " + asOwner(quoted((bin_ / "pg_ctl").string()) + " -D " +
                                                     quoted((folder_ / "data").string()) + " -m immediate -w stop") +
                                " >/dev/null 2>&1; rm -rf " + quoted(folder_.string());
    const pid_t watcher = fork();
    if (watcher == 0) {
        setsid();  // outside the test's process group, so a Ctrl+C reaches the test and not the clean-up
        dup2(ends[0], STDIN_FILENO);
        execl("/bin/sh", "sh", "-c", cleanUp.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);
    if (watcher < 0) {
        close(ends[1]);
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("cannot start the watcher of the PostgreSQL server");
    }
    watcher_ = watcher;
    watcherPipe_ = ends[1];

    try {
        run("initdb", asOwner(quoted((bin_ / "initdb").string()) + " -D " + quoted((folder_ / "data").string()) +
                              " -U kelvano -E UTF8 --no-locale --no-sync"));
        {
            std::ofstream conf(folder_ / "data" / "postgresql.conf", std::ios::app);
            conf << "\nlisten_addresses = ''\n"
                 << "unix_socket_directories = '" << folder_.string() << "'\n"
                 << "port = 5432\n"
                 << "shared_buffers = 16MB\n";
            for (const auto& line : settings) conf << line << "\n";
        }
        // The superuser over the socket needs no password; anyone else does.
        std::ofstream(folder_ / "data" / "pg_hba.conf", std::ios::trunc)
            << "local all kelvano trust\nlocal all all scram-sha-256\n";
        start();
    } catch (...) {
        shutDown();
        throw;
    }
}

PostgresServer::~PostgresServer() { shutDown(); }

void PostgresServer::shutDown() {
    if (running_) {
        std::system(asOwner(quoted((bin_ / "pg_ctl").string()) + " -D " + quoted((folder_ / "data").string()) +
                            " -m immediate -w stop >/dev/null 2>&1")
                        .c_str());
        running_ = false;
    }
    if (watcherPipe_ >= 0) {
        close(watcherPipe_);  // the watcher removes the folder and ends
        watcherPipe_ = -1;
        int status = 0;
        waitpid(watcher_, &status, 0);
        watcher_ = -1;
    }
}

std::string PostgresServer::asOwner(const std::string& command) const {
    return asRoot() ? "runuser -u postgres -- " + command : command;
}

void PostgresServer::run(const std::string& what, const std::string& command) const {
    // Run from the cluster's folder: the postgres user may not be able to
    // read the folder the test started in.
    const std::filesystem::path output = folder_.string() + "." + what + ".txt";
    const int status = std::system(("cd " + quoted(folder_.string()) + " && " + command + " >" +
                                    quoted(output.string()) + " 2>&1")
                                       .c_str());
    const std::string said = slurp(output);
    std::filesystem::remove(output);
    if (status != 0) throw std::runtime_error(what + " failed: " + tail(said) + "\nserver log: " + tail(log()));
}

void PostgresServer::start() {
    run("start", asOwner(quoted((bin_ / "pg_ctl").string()) + " -D " + quoted((folder_ / "data").string()) +
                                " -l " + quoted((folder_ / "server.log").string()) + " -w -t 300 start"));
    running_ = true;
}

void PostgresServer::stop(const std::string& mode) {
    run("stop", asOwner(quoted((bin_ / "pg_ctl").string()) + " -D " + quoted((folder_ / "data").string()) +
                               " -m " + mode + " -w -t 300 stop"));
    running_ = false;
}

std::string PostgresServer::uri(const std::string& database, const std::string& user) const {
    // A socket's folder goes in the host parameter, with its slashes as they are.
    return "postgresql://" + user + "@/" + database + "?host=" + folder_.string() + "&port=5432";
}

std::string PostgresServer::sql(const std::string& statements, const std::string& database) const {
    std::string name = (std::filesystem::temp_directory_path() / "kelvano-psql-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("cannot make a file for psql's answer");
    close(fd);
    const std::string command = quoted((bin_ / "psql").string()) + " -X -q -A -t -v ON_ERROR_STOP=1 -h " +
                                quoted(folder_.string()) + " -p 5432 -U kelvano -d " + quoted(database) +
                                " -c " + quoted(statements) + " >" + ::quoted(name) + " 2>" + ::quoted(name + ".err");
    const int status = std::system(command.c_str());
    const std::string said = slurp(name);
    const std::string errors = slurp(name + ".err");
    std::filesystem::remove(name);
    std::filesystem::remove(name + ".err");
    if (status != 0) throw std::runtime_error("psql failed on " + statements + ": " + tail(errors));
    return said;
}

void PostgresServer::createDatabase(const std::string& name) const { sql("CREATE DATABASE \"" + name + "\"", "postgres"); }

std::string PostgresServer::log() const { return slurp(folder_ / "server.log"); }
