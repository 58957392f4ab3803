#include <charconv>
#include <limits>

#include "platform/linux/backends.h"
#include "platform/linux/text_util.h"

namespace platform {

namespace {

// The profile as read at the sign-on. Each value is read afresh from this text, with the settings
// reader's rules (sections and keys without regard to case, values trimmed).
struct SessionProfile {
    std::string path;    // for the messages
    std::string folder;  // where relative paths start
    std::string text;

    std::optional<std::string> find(std::string_view section, std::string_view key) const {
        return LinuxProfile::find(text, section, key);
    }
    std::string value(std::string_view section, std::string_view key) const {
        return find(section, key).value_or(std::string());
    }
    std::string where(std::string_view section, std::string_view key) const {
        return "[" + std::string(section) + "] " + std::string(key) + " in " + path;
    }
    std::string required(std::string_view section, std::string_view key) const {
        auto v = find(section, key);
        if (!v) raise(err::kInvalidCall, "The ACCPAC session profile has no " + where(section, key));
        return *v;
    }
    int32_t number(std::string_view section, std::string_view key, bool mustExist) const {
        auto v = find(section, key);
        if (!v) {
            if (mustExist) required(section, key);
            return 0;
        }
        if (v->empty() && !mustExist) return 0;
        int32_t n = 0;
        const char* end = v->data() + v->size();
        auto [ptr, ec] = std::from_chars(v->data(), end, n);
        if (ec == std::errc::result_out_of_range)
            raise(err::kOverflow, "Overflow: " + where(section, key) + " is too large (\"" + *v + "\")");
        if (ec != std::errc() || ptr != end)
            raise(err::kTypeMismatch,
                  "Type mismatch: " + where(section, key) + " is not a number (\"" + *v + "\")");
        return n;
    }
    int32_t count(std::string_view section) const {
        const int32_t n = number(section, "Count", false);
        if (n < 0) raise(err::kTypeMismatch, "Type mismatch: " + where(section, "Count") + " is negative");
        return CheckedListCount(n, where(section, "Count"));
    }
    bool flag(std::string_view section, std::string_view key) const {
        const std::string v = value(section, key);
        if (v.empty() || v == "0" || lx::iequals(v, "false") || lx::iequals(v, "no")) return false;
        if (v == "1" || lx::iequals(v, "true") || lx::iequals(v, "yes")) return true;
        raise(err::kTypeMismatch, "Type mismatch: " + where(section, key) + " is not 1 or 0 (\"" + v + "\")");
    }
    std::string pathValue(std::string_view key) const {
        std::string v = value("Session", key);
        if (v.empty() || v.front() == '/') return v;
        return folder + "/" + v;
    }
    // Item(index) of a numbered list: its keys end in index + 1.
    std::string numbered(std::string_view section, std::string_view key, int32_t index) const {
        return required(section, std::string(key) + std::to_string(index + 1));
    }
    void checkIndex(std::string_view section, int32_t index) const {
        if (index < 0 || index >= count(section))
            raise(err::kInvalidCall, "Invalid procedure call or argument: item " + std::to_string(index) +
                                         " of [" + std::string(section) + "] in " + path);
    }
};

using ProfilePtr = std::shared_ptr<const SessionProfile>;

class SubstituteApplications : public AccpacApplications {
public:
    explicit SubstituteApplications(ProfilePtr p) : p_(std::move(p)) {}
    int32_t count() override { return p_ ? p_->count("ActiveApplications") : 0; }
    AccpacApplication item(int32_t index) override {
        if (!p_) raise(err::kInvalidCall, "Invalid procedure call or argument");
        p_->checkIndex("ActiveApplications", index);
        return {p_->numbered("ActiveApplications", "Id", index),
                p_->numbered("ActiveApplications", "Sequence", index)};
    }

private:
    ProfilePtr p_;
};

class SubstituteCompanyLink : public AccpacCompanyLink {
public:
    explicit SubstituteCompanyLink(ProfilePtr p) : p_(std::move(p)) {}
    std::unique_ptr<AccpacApplications> activeApplications() override {
        return std::make_unique<SubstituteApplications>(p_);
    }

private:
    ProfilePtr p_;
};

class SubstituteOrganisations : public AccpacOrganisations {
public:
    explicit SubstituteOrganisations(ProfilePtr p) : p_(std::move(p)) {}
    int32_t count() override { return p_ ? p_->count("Organisations") : 0; }
    AccpacOrganisation item(int32_t index) override {
        if (!p_) raise(err::kInvalidCall, "Invalid procedure call or argument");
        p_->checkIndex("Organisations", index);
        return {p_->numbered("Organisations", "Id", index), p_->numbered("Organisations", "Name", index),
                p_->numbered("Organisations", "SystemDatabaseId", index)};
    }

private:
    ProfilePtr p_;
};

// Before a successful sign-on it holds no profile, and every fact of it is empty.
class SubstituteSession : public AccpacSession {
public:
    void signedOn(ProfilePtr p) { p_ = std::move(p); }

    std::unique_ptr<AccpacCompanyLink> openCompanyLink(int32_t, int32_t) override {
        return std::make_unique<SubstituteCompanyLink>(p_);
    }
    std::unique_ptr<AccpacOrganisations> organisations() override {
        return std::make_unique<SubstituteOrganisations>(p_);
    }
    bool isOpen() override { return p_ && p_->flag("Session", "IsOpen"); }
    std::string user() override { return text("User"); }
    std::string companyId() override { return text("CompanyId"); }
    std::string companyName() override { return text("CompanyName"); }
    std::string version() override { return text("Version"); }
    std::string programsPath() override { return p_ ? p_->pathValue("ProgramsPath") : std::string(); }
    std::string sharedDataPath() override { return p_ ? p_->pathValue("SharedDataPath") : std::string(); }
    std::string serverName() override { return text("ServerName"); }
    LocalTime sessionDate() override {
        if (!p_) return {};
        const std::string v = p_->required("Session", "SessionDate");
        auto t = LinuxAccpac::parseSessionDate(v);
        if (!t)
            raise(err::kTypeMismatch,
                  "Type mismatch: " + p_->where("Session", "SessionDate") + " is not a date (\"" + v + "\")");
        return *t;
    }
    bool remoteConnection() override { return p_ && p_->flag("Session", "RemoteConnection"); }
    int32_t productSeries() override { return p_ ? p_->number("Session", "ProductSeries", true) : 0; }
    int32_t databaseSeries() override { return p_ ? p_->number("Session", "DatabaseSeries", true) : 0; }

private:
    std::string text(std::string_view key) const { return p_ ? p_->value("Session", key) : std::string(); }
    ProfilePtr p_;
};

// Takes the sign-on settings (the substitute has no use for them) and signs on when the profile says so.
class SubstituteSessionManager : public AccpacSessionManager {
public:
    SubstituteSessionManager(FileSystem& fs, SystemInfo& system) : fs_(fs), system_(system) {}
    void setApplicationId(const std::string&) override {}
    void setApplicationVersion(const std::string&) override {}
    void setProgramName(const std::string&) override {}
    void setServerName(const std::string&) override {}
    void setAppHandle(int32_t) override {}

    int32_t signOn(const std::string&, AccpacSession& session) override {
        auto* ours = dynamic_cast<SubstituteSession*>(&session);
        if (!ours) raise(err::kInvalidCall, "Invalid procedure call or argument: not a session of ours");
        ours->signedOn(nullptr);
        auto p = std::make_shared<SessionProfile>();
        p->folder = system_.programFolder();
        p->path = p->folder + "/" + LinuxAccpac::kProfileName;
        const auto attributes = fs_.attributes(p->path);
        if (!attributes || (*attributes & attr::kDirectory)) return 0;  // no ACCPAC here
        p->text = fs_.readFile(p->path);
        if (p->value("Session", "SignOn") != "1") return 0;
        ours->signedOn(std::move(p));
        return 1;
    }

private:
    FileSystem& fs_;
    SystemInfo& system_;
};

bool digits(std::string_view s, size_t n, int& out) {
    if (s.size() != n) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<LocalTime> LinuxAccpac::parseSessionDate(std::string_view text) {
    text = lx::trim(text);
    LocalTime t;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (!digits(text.substr(0, 4), 4, t.year) || !digits(text.substr(5, 2), 2, t.month) ||
        !digits(text.substr(8, 2), 2, t.day))
        return std::nullopt;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 100 || t.month < 1 || t.month > 12 || t.day < 1) return std::nullopt;
    if (t.day > kDays[t.month - 1] + (t.month == 2 && leapYear(t.year) ? 1 : 0)) return std::nullopt;
    t.hour = t.minute = t.second = 0;
    std::string_view rest = text.substr(10);
    if (rest.empty()) return t;
    if (rest[0] != ' ' && rest[0] != 'T') return std::nullopt;
    rest = rest.substr(1);
    if (rest.size() != 5 && rest.size() != 8) return std::nullopt;
    if (rest[2] != ':' || !digits(rest.substr(0, 2), 2, t.hour) || !digits(rest.substr(3, 2), 2, t.minute))
        return std::nullopt;
    if (rest.size() == 8 && (rest[5] != ':' || !digits(rest.substr(6, 2), 2, t.second))) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

std::unique_ptr<AccpacSessionManager> LinuxAccpac::createSessionManager() {
    return std::make_unique<SubstituteSessionManager>(fs_, system_);
}

std::unique_ptr<AccpacSession> LinuxAccpac::createSession() { return std::make_unique<SubstituteSession>(); }

}  // namespace platform
