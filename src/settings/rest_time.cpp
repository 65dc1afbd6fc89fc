/*
 * Turns the reading-time rules into stored values. ModRestTime reads and writes every setting as
 * text through a RestValues object, converting with numberIn, numberText and the date-time
 * helpers. startRestControl must run first: it loads the lengths and starts a segment, and only
 * then do checkRestTime and saveRestSettings act. A timer calls checkRestTime, which stores the
 * owed rest before calling rest(). rest() runs the window through the Seams callback, and
 * RestPeriod's ticks keep the day total and the owed time in the file meanwhile; both are cleared
 * only when the rest ran to its end.
 */
#include "settings/rest_time.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace settings {

namespace {

// The text as a finite number; nullopt when it is none (spaces around it are allowed).
std::optional<double> numberIn(const std::string& text) {
    // Only spaces and tabs are trimmed, so an empty or all-blank text is no number.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts no leading '+', so one is skipped by hand.
    if (*begin == '+') ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole trimmed span must be consumed: "12abc" stops after 12 and gives nullopt, and "inf"
    // or "nan" parse but are rejected as not finite.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string numberText(double value) {
    char buffer[400];  // room for any double in plain decimal form
    // This gives the shortest fixed form that reads back to the same double, never with an
    // exponent: 2400 gives "2400" and 0.25 gives "0.25", both of which numberIn reads back.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// A stored length: a positive number, else the default.
double lengthOr(const std::optional<std::string>& text, double fallback) {
    const std::optional<double> value = text ? numberIn(*text) : std::nullopt;
    // Missing, non-numeric, zero and negative texts all give the fallback; "0" and "-5" give it
    // just as "abc" does.
    return value && *value > 0 ? *value : fallback;
}

// Clamping to the int16_t range comes before the cast, so 40000 gives 32767; the cast then drops
// the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2.
int16_t smallInteger(double value) { return int16_t(std::clamp(value, -32768.0, 32767.0)); }

bool localTime(double time, std::tm& out) {
    // Times beyond 1e15 seconds are refused, so the conversion to time_t cannot overflow; flooring
    // makes -0.5 the second -1 rather than 0.
    if (!std::isfinite(time) || std::fabs(time) > 1e15) return false;
    const std::time_t seconds = std::time_t(std::floor(time));
    // localtime returns a shared static result, so it is copied out at once; null means the time
    // could not be converted.
    const std::tm* local = std::localtime(&seconds);
    if (!local) return false;
    out = *local;
    return true;
}

}  // namespace

std::optional<std::string> MemoryRestValues::read(const std::string& key) const {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// This is the default for stores without a single-change write: each key is written alone,
// waitForOthers is ignored, and the answer is always true.
bool RestValues::writeTogether(const std::vector<std::pair<std::string, std::string>>& keys, bool) {
    for (const auto& [key, value] : keys) write(key, value);
    return true;
}

std::string durationText(double seconds) {
    // The negated test also turns NaN into 0, and the cap at 1e12 keeps the cast to long long in
    // range. Example: 3725.9 floors to 3725 and prints as "01:02:05".
    if (!(seconds > 0)) seconds = 0;
    const auto total = static_cast<long long>(std::floor(std::min(seconds, 1e12)));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return buffer;
}

double storedNumber(const std::string& text) { return numberIn(text).value_or(0); }

std::string dateTimeText(double time) {
    std::tm local{};
    if (!localTime(time, local)) return {};
    char buffer[64];
    return std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) ? std::string(buffer) : std::string();
}

std::optional<double> parseDateTime(const std::string& text) {
    std::tm local{};
    int used = 0;
    // %n records how many characters were read, so any trailing text, even a space, fails the size
    // test.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &local.tm_year, &local.tm_mon, &local.tm_mday,
                    &local.tm_hour, &local.tm_min, &local.tm_sec, &used) != 6 ||
        size_t(used) != text.size())
        return std::nullopt;
    // Month and day arrive 1-based from the text and are checked before the conversion to tm's
    // 0-based month and years since 1900; a seconds value of 60 allows a leap second.
    if (local.tm_mon < 1 || local.tm_mon > 12 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 ||
        local.tm_min > 59 || local.tm_sec > 60)
        return std::nullopt;
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // -1 lets mktime work out whether daylight saving was in force at that local time.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime answers -1 when it cannot represent the time, and that answer is taken as failure.
    if (seconds == std::time_t(-1)) return std::nullopt;
    return double(seconds);
}

int dayOfMonth(double time) {
    std::tm local{};
    return localTime(time, local) ? local.tm_mday : 0;
}

double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

ModRestTime::ModRestTime(RestValues& values, Seams seams) : values_(values), seams_(std::move(seams)) {}

double ModRestTime::readRestValue(const std::string& key) const {
    const std::optional<std::string> text = values_.read(key);
    // A missing key reads as 0, as does a stored text that is no finite number.
    return text ? storedNumber(*text) : 0;
}

void ModRestTime::writeRestValue(const std::string& key, double value) { values_.write(key, numberText(value)); }

bool ModRestTime::writeRestValues(const std::vector<std::pair<std::string, double>>& keys, bool waitForOthers) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, value] : keys) texts.emplace_back(key, numberText(value));
    return values_.writeTogether(texts, waitForOthers);
}

void ModRestTime::startRestControl() {
    // The lengths must be loaded first because segEndTime is computed from segTimeLen. started_ is
    // set last, and it is what lets checkRestTime and saveRestSettings act.
    loadRestSettings();
    startReadingSegment();
    started_ = true;
}

void ModRestTime::loadRestSettings() {
    // A length of 0 or below would make reading or resting impossible: such values are odd
    // settings and give the defaults.
    restTimeLen = lengthOr(values_.read("restTimeLen"), kDefaultRestTimeLen);
    segTimeLen = lengthOr(values_.read("segTimeLen"), kDefaultSegTimeLen);
    const std::optional<std::string> flag = values_.read("illegalEndFlag");
    const std::optional<double> flagValue = flag ? numberIn(*flag) : std::nullopt;
    // The flag defaults to 1 when it is missing or not a number; "0" gives 0, and "2.7" gives 2
    // through smallInteger.
    illegalEndFlag = flagValue ? smallInteger(*flagValue) : 1;
}

void ModRestTime::saveRestSettings() {
    if (!started_) return;  // nothing was measured
    writeRestValue("restTimeLen", restTimeLen);
    writeRestValue("segTimeLen", segTimeLen);
    writeRestValue("illegalEndFlag", illegalEndFlag);
    saveSessionTime();
}

void ModRestTime::startReadingSegment() {
    // Every segment start also redoes the day's bookkeeping, which restarts sprgStartTime and
    // rereads the day total that the rest window's ticks stored.
    updateReadingDay();
    segStartTime = now();
    segEndTime = segStartTime + segTimeLen;
}

void ModRestTime::updateReadingDay() {
    const double at = now();
    sprgStartTime = at;
    theDay = smallInteger(readRestValue("theDay"));
    const int today = dayOfMonth(at);
    // The current day of the month is compared with the stored day; on a mismatch the day's start,
    // total and day are reset and stored at once.
    if (today != theDay) {
        theDay = int16_t(today);
        prgStartTime = at;
        prgTimeLen = 0;
        values_.write("prgStartTime", dateTimeText(prgStartTime));
        writeRestValue("prgTimeLen", prgTimeLen);
        writeRestValue("theDay", theDay);
        return;
    }
    const std::optional<std::string> start = values_.read("prgStartTime");
    const std::optional<double> startTime = start ? parseDateTime(*start) : std::nullopt;
    // A stored start that is missing or cannot be parsed is replaced by now and written back.
    if (startTime) {
        prgStartTime = *startTime;
    } else {
        prgStartTime = at;
        values_.write("prgStartTime", dateTimeText(prgStartTime));
    }
    if (const std::optional<std::string> length = values_.read("prgTimeLen")) {
        // A stored total below 0 counts as 0.
        prgTimeLen = std::max(storedNumber(*length), 0.0);
    } else {
        // With no stored total, the time since the day's start serves as the estimate: a start at
        // 09:00 with now at 10:30 gives 5400 seconds, which is then stored.
        prgTimeLen = std::max(secondsSince(prgStartTime), 0.0);
        writeRestValue("prgTimeLen", prgTimeLen);
    }
}

void ModRestTime::saveSessionTime() {
    sprgTimeLen = secondsSince(sprgStartTime);
    // The stored day total includes this run; prgTimeLen itself stays the total before the
    // run, so saving again (each library change saves) does not count the run twice.
    writeRestValue("prgTimeLen", prgTimeLen + sprgTimeLen);
    values_.write("sprgStartTime", dateTimeText(sprgStartTime));
    writeRestValue("sprgTimeLen", sprgTimeLen);
}

void ModRestTime::checkRestTime() {
    // The main window's timer keeps ticking while the rest window's modal loop runs.
    if (resting_ || !started_) return;
    // The flag is read from the file, not from the member, so a rest interrupted in an earlier run
    // is seen here.
    if (readRestValue("illegalEndFlag") != 0) {
        restTimeNead = readRestValue("restTimeNead");
        // A negative owed time in the file is cleared without a rest, and the member flag is
        // written back as it stands.
        if (restTimeNead < 0) {
            restTimeNead = 0;
            writeRestValue("illegalEndFlag", illegalEndFlag);
            writeRestValue("restTimeNead", 0);
            return;
        }
        if (restTimeNead > 0) {
            // A rest never owes more than a full rest, whatever the file says.
            restTimeNead = std::min(restTimeNead, restTimeLen);
            rest();
            return;
        }
    }
    // With nothing owed, the segment's end decides. The flag and the full owed time are stored
    // before the window opens, so a program killed during the rest owes all of it at the next
    // start.
    if (now() > segEndTime) {
        restTimeNead = restTimeLen;
        illegalEndFlag = 1;
        writeRestValue("illegalEndFlag", illegalEndFlag);
        writeRestValue("restTimeNead", restTimeNead);
        rest();
    }
}

void ModRestTime::rest() {
    // resting_ stays true for the whole modal window, so checkRestTime returns on timer ticks that
    // arrive meanwhile. Without a showRestWindow callback, the rest counts as completed at once.
    resting_ = true;
    const bool completed = seams_.showRestWindow ? seams_.showRestWindow(*this) : true;
    resting_ = false;
    // An unfinished rest leaves the flag and the owed time as stored, so the next start resumes
    // it.
    if (!completed) return;
    startReadingSegment();
    illegalEndFlag = 0;
    restTimeNead = 0;
    writeRestValue("illegalEndFlag", 0);
    writeRestValue("restTimeNead", 0);
}

std::string ModRestTime::todayReadingText() const { return durationText(prgTimeLen + secondsSince(sprgStartTime)); }

std::string ModRestTime::sessionReadingText() const { return durationText(secondsSince(sprgStartTime)); }

RestPeriod::RestPeriod(ModRestTime& control)
    : control_(control), restStartTime_(control.now()), restEndTime_(restStartTime_ + control.restTimeNead) {}

RestPeriod::Tick RestPeriod::tick() {
    Tick shown;
    const double at = control_.now();
    // Once the period is over, a tick only reports over; the stored values and labels stay as the
    // previous tick left them.
    if (at > restEndTime_) {
        shown.over = true;
        return shown;
    }
    dayTotal_ = control_.prgTimeLen + (at - control_.sprgStartTime);
    const double remaining = remaining_ = control_.restTimeNead - (at - restStartTime_);
    // stored_ turns false on every running tick and turns true only when this tick's values
    // reached the file, which is what storeOwed checks.
    stored_ = false;
    // storedAt_ starts at minus infinity, so the first tick always tries to store.
    if (at - storedAt_ >= kStoreInterval) {
        // A second program holding the file is not waited for: the next second tries again.
        if (control_.writeRestValues({{"prgTimeLen", dayTotal_}, {"restTimeNead", remaining_}}, false)) {
            stored_ = true;
            storedAt_ = at;
        }
    }
    // Whole minutes, halves to the even number.
    const double minutes = std::nearbyint(std::clamp(control_.restTimeLen / 60, -1e15, 1e15));
    // A restTimeLen of 360 gives "(Need 6 Minutes)"; 150 gives 2.5 minutes, which rounds to 2. The
    // clamp keeps the cast to long long in range.
    shown.message = "Tired? Take a rest, Please!\r\n(Need " + std::to_string(static_cast<long long>(minutes)) +
                    " Minutes)";
    // Progress counts from a full rest, so a resumed rest shows the part already done: restTimeLen
    // 360 with 200 owed shows 00:02:40 at the first tick.
    shown.progress = durationText(control_.restTimeLen - remaining);
    shown.dayTotal = control_.todayReadingText();
    return shown;
}

void RestPeriod::storeOwed() {
    if (stored_) return;
    // This write waits for another program's change, because the window is going and no later tick
    // will try again.
    stored_ = control_.writeRestValues({{"prgTimeLen", dayTotal_}, {"restTimeNead", remaining_}}, true);
}

}  // namespace settings
