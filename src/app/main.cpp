/*
 * Reads the command line, answers --help, --version and --print-day itself, and hands a game to
 * runChosenFrontend(). Errors thrown from there end as one message and an exit status: 2 for a
 * Mistake, 1 for a Fault or a std::exception, and the status a RunEnded carries.
 */
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ending_signals.h"
#include "app/frontend_choice.h"
#include "app/inputs.h"
#include "app/messages.h"
#include "app/options.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
    openClosedStandardStreams();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = parseOptions(arguments);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        say(*error + " (kelvano --help lists the options)");
        return 2;
    }
    const Options& o = std::get<Options>(parsed);
    if (o.help) {
        print(usage());
        return 0;
    }
    if (o.version) {
        print("kelvano " KELVANO_VERSION "\n");
        return 0;
    }
    handleEndingSignals();
    try {
        if (o.printDay) {
            const Today t = today();
            // A day that could not be written out, as on a full disk, ends with status 1.
            return print(std::to_string(t.day) + " " + t.date + "\n") ? 0 : 1;
        }
        return runChosenFrontend(o);
    } catch (const Mistake& e) {
        say(e.message);
        return 2;
    } catch (const Fault& e) {
        say(e.message);
        return 1;
    } catch (const RunEnded& e) {
        say(e.message);
        return e.status;
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
}
