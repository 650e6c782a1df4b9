// Command-line parsing.
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fleet.h"

namespace regsim {

// Turns argv into an Options value or a line of error text. ParseOptions walks the arguments once
// and fills a local copy, which reaches the caller only when the whole command line is usable.
// Numbers go through ParseLong, which checks syntax and range together. Paths, the device and the
// site lines are kept as pointers into argv, so argv must outlive the Options.
const char kUsage[] =
    "usage: regsim [options] DEVICE\n"
    "  serves DEVICE (a tty or pty) as the regulator's controller, 9600 8N2\n"
    "  --address HH    slave address in hexadecimal (default 00)\n"
    "  --log FILE      frame log, flushed after every line\n"
    "  --control PATH  command socket (UNIX stream), besides standard input\n"
    "  --gap MS        silence that ends a request of unknown length (default 8)\n"
    "  --step MS       plant step in simulated time (default 100)\n"
    "  --seed N        seed of the noise (default 1)\n"
    "  --no-noise      plant without noise\n"
    "  --no-plant      values change only by command and by writes\n"
    "  --keep-open     when the device goes away, wait for it to come back\n"
    "  --no-stdin      take no commands from standard input\n"
    "  --site \"NUMBER ADDRESS BEHAVIOUR [NAME=VALUE ...]\"\n"
    "                  with --modem: a site of the fleet; BEHAVIOUR answers,\n"
    "                  busy[:N], noanswer[:N], hangup:SECONDS or silent; repeatable\n"
    "  --modem         answer as a Hayes modem first: AT commands, ATD connects\n"
    "                  (or not: command \"modem answer ...\"), then the controller;\n"
    "                  \"+++\" returns to command mode, \"modem hangup\" ends the call;\n"
    "                  \"modem profile E0V0Q1X0&C0&D0\" sets the profile ATZ restores\n";

namespace {

// Succeeds only if strtol reads the text to its end and the value lies in min..max; otherwise *out
// is left alone. In base 16 "1F" gives 31; in base 10 "8ms" stops at the m and fails.
bool ParseLong(const char* text, long min, long max, long* out, int base = 10) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would make a
  // good number fail.
  errno = 0;
  const long value = std::strtol(text, &end, base);
  if (errno != 0 || *end != '\0' || value < min || value > max) return false;
  *out = value;
  return true;
}

// Returns false in every case, so that a caller can write the message and return in one statement.
bool Fail(char* error, std::size_t capacity, const char* what, const char* option) {
  std::snprintf(error, capacity, "%s %s", what, option);
  return false;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, char* error,
                  std::size_t capacity) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Only a look ahead: i moves past the value once a branch accepts it. Null means the option is
    // the last argument.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long number = 0;
    auto needs = [&](long min, long max, int base = 10) {
      if (!ParseLong(value, min, max, &number, base)) return false;
      ++i;
      return true;
    };
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      o.help = true;
    } else if (std::strcmp(arg, "--address") == 0) {
      // The length test runs first because needs checks the value alone: "007" is in range but has
      // too many digits.
      if (value == nullptr || std::strlen(value) > 2 || !needs(0, 255, 16)) {
        return Fail(error, capacity, "two hexadecimal digits expected after", arg);
      }
      o.address = static_cast<std::uint8_t>(number);
    } else if (std::strcmp(arg, "--log") == 0) {
      if (value == nullptr) return Fail(error, capacity, "a path expected after", arg);
      o.log_path = argv[++i];
    } else if (std::strcmp(arg, "--control") == 0) {
      if (value == nullptr) return Fail(error, capacity, "a path expected after", arg);
      o.control_path = argv[++i];
    } else if (std::strcmp(arg, "--gap") == 0) {
      if (!needs(1, 1000)) return Fail(error, capacity, "1..1000 expected after", arg);
      o.gap_ms = static_cast<int>(number);
    } else if (std::strcmp(arg, "--step") == 0) {
      if (!needs(10, 10000)) return Fail(error, capacity, "10..10000 expected after", arg);
      o.step_ms = static_cast<int>(number);
    } else if (std::strcmp(arg, "--seed") == 0) {
      if (!needs(0, 0x7FFFFFFF)) return Fail(error, capacity, "a number expected after", arg);
      o.seed = static_cast<std::uint32_t>(number);
    } else if (std::strcmp(arg, "--modem") == 0) {
      o.modem = true;
    } else if (std::strcmp(arg, "--site") == 0) {
      std::string why;
      // A throwaway Fleet tries the line now, so a bad site is reported as a command-line error.
      // Each site is tried by itself; nothing here compares it with the earlier ones.
      Fleet check;
      if (value == nullptr || o.site_count == Options::kMaxSites || !check.Add(value, &why)) {
        std::snprintf(error, capacity, "--site: %s",
                      value == nullptr ? "a site expected" : why.c_str());
        return false;
      }
      o.sites[o.site_count++] = argv[++i];
    } else if (std::strcmp(arg, "--no-noise") == 0) {
      o.noise = false;
    } else if (std::strcmp(arg, "--no-plant") == 0) {
      o.plant = false;
    } else if (std::strcmp(arg, "--keep-open") == 0) {
      o.keep_open = true;
    } else if (std::strcmp(arg, "--no-stdin") == 0) {
      // A lone "-" is not treated as an option and goes on to the device branch.
      o.read_stdin = false;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      return Fail(error, capacity, "unknown option", arg);
    } else if (o.device == nullptr) {
      o.device = arg;
    } else {
      return Fail(error, capacity, "one device only, extra", arg);
    }
  }
  // --help lifts the need for a device but does not stop the scan, so a bad option after it still
  // fails.
  if (o.device == nullptr && !o.help) {
    std::snprintf(error, capacity, "no device given");
    return false;
  }
  *options = o;
  return true;
}

}  // namespace regsim
