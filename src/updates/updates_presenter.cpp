#include "updates/updates_presenter.h"

#include <cctype>
#include <memory>

#include "core/app.h"
#include "core/app_config.h"
#include "core/procedure.h"
#include "core/text.h"
#include "platform/platform.h"
#include "updates/version_compare.h"

namespace nimbrel {

namespace updates {

namespace {
std::string base(const std::string& vendorUrl) {
    std::string b = vendorUrl;
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b;
}
}  // namespace

std::string feedAddress(const std::string& vendorUrl, int feedId) {
    return base(vendorUrl) +
           "/index.php?option=com_ars&view=update&task=stream&format=xml&id=" + std::to_string(feedId);
}

std::string changeLogAddress(const std::string& vendorUrl) {
    return LowerAscii(base(vendorUrl) + "/changelogs/" + App::kProductCode + "-ChangeLog.txt");
}

std::string installerAddress(const std::string& vendorUrl, const std::string& latestVersion) {
    return LowerAscii(base(vendorUrl) + "/arsrepo/" + kRepositoryCode + "/" + App::kProductCode + "-setup-" +
                      latestVersion + ".exe");
}

std::string proposedFileName(const std::string& latestVersion) {
    return LowerAscii(std::string(App::kProductCode) + "-setup-" + latestVersion + ".exe");
}

int roundedPercent(uint64_t received, uint64_t length) {
    if (length == 0) return 0;
    const uint64_t scaled = received * 100;
    uint64_t q = scaled / length;
    const uint64_t r = scaled % length;
    if (2 * r > length || (2 * r == length && (q & 1))) ++q;
    return static_cast<int>(q);
}

uint64_t contentLength(const std::string& value) {
    size_t b = 0, e = value.size();
    while (b < e && (value[b] == ' ' || value[b] == '\t')) ++b;
    while (e > b && (value[e - 1] == ' ' || value[e - 1] == '\t')) --e;
    if (b == e || e - b > 19) return 0;
    uint64_t n = 0;
    for (size_t i = b; i < e; ++i) {
        if (value[i] < '0' || value[i] > '9') return 0;
        n = n * 10 + static_cast<uint64_t>(value[i] - '0');
    }
    return n;
}

}  // namespace updates

namespace {
const char* const kChecking = "Checking for updates ...";
const char* const kErrorConnecting = "Error connecting!";
const char* const kFeedErrorWarning =
    "We encountered an unexpected error while trying to identify the available release of the product.";
const char* const kTryLater = "Please try again later";
const char* const kUpdateHeadline = "There is an update available for this product!";
const char* const kUpdateWarning =
    "Installation of the update may require special access! You should NEVER attempt to install a product "
    "update without checking with your IT support personnel.";
const char* const kNoUpdate = "No update available";

// Collects a small body up to a cap; false (the transfer ends) once it would grow past it.
struct CappedBody {
    std::string text;
    size_t cap;
    bool tooBig = false;
    bool take(const char* data, size_t size) {
        if (text.size() + size > cap) {
            tooBig = true;
            return false;
        }
        text.append(data, size);
        return true;
    }
};

bool success(long status) { return status >= 200 && status <= 299; }

// Marks a transfer under way for as long as it lives.
struct Transferring {
    bool& flag;
    explicit Transferring(bool& f) : flag(f) { flag = true; }
    ~Transferring() { flag = false; }
};
}  // namespace

UpdatesPresenter::UpdatesPresenter(App& app, UpdatesView& view, const updates::UpdateFeedReader& reader,
                                   std::string installedVersion)
    : app_(app), view_(view), reader_(reader), installed_(std::move(installedVersion)) {}

platform::HttpStreamRequest UpdatesPresenter::request() const {
    platform::HttpStreamRequest r;
    r.caFile = app_.config.caFile;
    r.connectTimeoutMs = limits.connectMs;
    r.stallTimeoutMs = limits.stallMs;
    r.pump = [this] { app_.ui.pumpEvents(); };
    r.cancelled = [this] { return closing_; };
    return r;
}

std::string UpdatesPresenter::stateText(int state, long code, const std::string& info) {
    switch (state) {
        case 1:
            return " Looking up IP address of host computer";
        case 2:
            return "IP address found";
        case 3:
            return "Attempting to connect to Host";
        case 4:
            return "Connected";
        case 5:
            return "Making Request";
        case 6:
            return "Request sent";
        case 7:
            return "Chatting with Host...";
        case 8:
            return "Ready to download ...";
        case 9:
            return "Disconnecting";
        case 10:
            return "Disconnected";
        case 11:
            return "Error " + std::to_string(code) + " " + info;
        default:
            return {};
    }
}

void UpdatesPresenter::Form_Load() {
    Procedure proc{app_, "frmUpdates.Form_Load"};
    proc.run([&](Step& step) {
        step([&] { view_.setProgressVisible(false); });
        step([&] { view_.setInstalledVersion(installed_); });
        step([&] { view_.setStatus(kChecking); });
        bool available = false;
        step([&] { available = CheckUpdate(updates::kFeedId); });
        if (closing_) return;  // closed while it checked
        if (feedError_) {
            step([&] { view_.setAvailableVersion(kErrorConnecting, true, false); });
            step([&] { view_.setWarning(std::string(kFeedErrorWarning) + "\r\n\r\n" + kTryLater); });
            step([&] { view_.setDownloadEnabled(false); });
            step([&] { view_.setStatus(kErrorConnecting); });
        } else if (available) {
            step([&] { view_.setAvailableVersion(app_.latestVersionText, false, false); });
            step([&] { ReadChangeLog(); });
            if (closing_) return;
            step([&] { view_.setAvailableVersion(app_.latestVersionText, true, true); });
            step([&] { view_.setHeadline(kUpdateHeadline); });
            step([&] { view_.setWarning(kUpdateWarning); });
            step([&] { view_.setStatus("Update available!"); });
        } else {
            step([&] { view_.setStatus("Ready"); });
            step([&] {
                view_.setWarningPictureVisible(false);
                view_.setChangeLogVisible(false);
            });
            step([&] { view_.setAvailableVersion(kNoUpdate, false, false); });
            step([&] { view_.setDownloadEnabled(false); });
        }
    });
}

bool UpdatesPresenter::CheckUpdate(int feedId) {
    Procedure proc{app_, "frmUpdates.CheckUpdate"};
    return proc.run<bool>([&](Step& step) {
        // A feed that cannot be fetched, is not a successful answer, is too big or does not parse is
        // one and the same feed error; nothing is raised.
        CappedBody feed{{}, updates::kMaxFeedBytes};
        platform::HttpStreamRequest r = request();
        r.totalTimeoutMs = limits.feedDeadlineMs;
        r.data = [&](const char* d, size_t n) { return feed.take(d, n); };
        platform::HttpStreamResult got;
        step([&] {
            Transferring busy(transferring_);
            got = app_.platform.http.stream(updates::feedAddress(app_.config.vendorUrl, feedId), r);
        });
        if (!got.completed || !success(got.head.status) || feed.tooBig) {
            feedError_ = true;
            return false;
        }
        updates::FeedReading reading;
        step([&] { reading = reader_.read(feed.text); });
        if (!reading.parsed) {
            feedError_ = true;
            return false;
        }
        // The version becomes part of a file name and an address: anything but a version is a feed
        // that cannot be used, as one that does not parse.
        if (reading.version && !reading.version->empty() && !updates::isVersionText(*reading.version)) {
            feedError_ = true;
            return false;
        }
        // A feed without the version element leaves the latest version as it was.
        if (reading.version) app_.latestVersionText = *reading.version;
        return updates::isNewer(app_.latestVersionText, installed_);
    });
}

void UpdatesPresenter::ReadChangeLog() {
    Procedure proc{app_, "frmUpdates.ReadChangeLog"};
    proc.run([&](Step& step) {
        const std::string address = updates::changeLogAddress(app_.config.vendorUrl);
        // The POST comes first; its answer is not used.
        step([&] {
            platform::HttpStreamRequest post = request();
            post.method = "POST";
            post.totalTimeoutMs = limits.changeLogDeadlineMs;
            post.extraHeaderLines = {"User-Agent: Mozilla/5.0",
                                     "Content-Type: application/x-www-form-urlencoded"};
            post.state = [this](platform::HttpState s) { Inet1_StateChanged(static_cast<int>(s)); };
            platform::HttpStreamResult got;
            {
                Transferring busy(transferring_);
                got = app_.platform.http.stream(address, post);
            }
            if (!got.completed && !got.stopped) {
                responseCode_ = got.errorCode;
                responseInfo_ = got.error;
                Inet1_StateChanged(static_cast<int>(platform::HttpState::Error));
            }
        });
        if (closing_) return;
        step([&] {
            CappedBody log{{}, kMaxChangeLogBytes};
            platform::HttpStreamRequest get = request();
            get.totalTimeoutMs = limits.changeLogDeadlineMs;
            get.data = [&](const char* d, size_t n) { return log.take(d, n); };
            platform::HttpStreamResult got;
            {
                Transferring busy(transferring_);
                got = app_.platform.http.stream(address, get);
            }
            if (closing_) return;
            if (log.tooBig) platform::raise(platform::err::kOverflow, "The change log is too big.");
            if (!got.completed) platform::raise(got.errorCode, "Cannot read the change log: " + got.error);
            if (!success(got.head.status))
                platform::raise(
                    static_cast<int32_t>(got.head.status),
                    "Cannot read the change log: " + std::to_string(got.head.status) + " " + got.head.reason);
            view_.appendChangeLog(log.text);
        });
    });
}

void UpdatesPresenter::Toolbar_ButtonClick(const std::string& key) {
    Procedure proc{app_, "frmUpdates.Toolbar_ButtonClick"};
    proc.run([&](Step& step) {
        if (key == "Download") step([&] { DownloadIt(); });
        if (key == "Close") step([&] { CloseMe(); });
    });
}

void UpdatesPresenter::DownloadIt() {
    // A click that arrives while a transfer runs (the window answers while it transfers) starts nothing.
    if (transferring_ || closing_) return;
    Procedure proc{app_, "frmUpdates.DownloadIt"};
    proc.run([&](Step& step) {
        std::optional<std::string> target;
        step([&] { target = view_.askSavePath(updates::proposedFileName(app_.latestVersionText), "*.exe"); });
        // Cancelled: nothing is downloaded and the window stays as it was.
        if (!target || target->empty() || closing_) return;
        bool complete = false;
        struct Restore {
            App& app;
            UpdatesView& view;
            ~Restore() {
                view.setProgressVisible(false);
                app.ui.setBusyPointer(false);
            }
        };
        step([&] {
            app_.ui.setBusyPointer(true);
            view_.setProgress(0);
            view_.setProgressVisible(true);
        });
        {
            Restore restore{app_, view_};
            view_.setDownloadEnabled(false);
            step([&] {
                complete = DownloadFile(
                    updates::installerAddress(app_.config.vendorUrl, app_.latestVersionText), *target);
            });
        }
        // One download per opening; after a failed one the user may try again.
        step([&] { view_.setDownloadEnabled(!complete && !closing_); });
        if (complete && !closing_) step([&] { OfferFolder(*target); });
    });
}

void UpdatesPresenter::OfferFolder(const std::string& installer) {
    // The installer is run from where it was saved: its folder opens with it selected, when asked.
    const int answer = app_.ui.messageBox(
        MessageBox{OpenFolderQuestion(installer), "Download completed!", Buttons::YesNo, Icon::Question, 1});
    if (answer != answer::kYes) return;
    if (app_.platform.fs.showInFileManager(installer)) return;
    const size_t cut = installer.find_last_of("/\\");
    view_.setStatus(NoFileManagerStatus(cut == std::string::npos ? installer : installer.substr(0, cut)));
}

bool UpdatesPresenter::DownloadFile(const std::string& address, const std::string& target) {
    Procedure proc{app_, "frmUpdates.DownloadFile"};
    return proc.run<bool>([&](Step& step) {
        step([&] { app_.ui.pumpEvents(); });
        if (closing_) return false;

        enum class Refused { No, InvalidFile, HttpError };
        Refused refused = Refused::No;
        uint64_t length = 0, received = 0, inChunk = 0, lastChunk = 0;
        std::unique_ptr<platform::PartialFile> file;
        platform::HttpStreamResult got;

        // The bytes go to the file as they come; each full piece of kChunkSize is one progress step.
        auto progress = [&] { DownloadProgress(updates::roundedPercent(received, length)); };
        platform::HttpStreamRequest r = request();
        r.minBytesPerSecond = limits.installerMinBytesPerSecond;
        r.extraHeaderLines = {std::string("Ranges: bytes:") + std::to_string(0) + "-" + "\r\n"};
        r.state = [this](platform::HttpState s) { Inet1_StateChanged(static_cast<int>(s)); };
        r.response = [&](const platform::HttpResponseHead& head) {
            if (!success(head.status)) {
                refused = Refused::HttpError;
                return false;
            }
            length = updates::contentLength(head.header("Content-Length"));
            if (length == 0) {
                refused = Refused::InvalidFile;
                return false;
            }
            file = app_.platform.fs.createPartialFile(target);
            return true;
        };
        r.data = [&](const char* d, size_t n) {
            if (received + n > length) return false;  // more than announced: not the file announced
            file->write(d, n);
            while (n > 0) {
                const uint64_t take = std::min<uint64_t>(n, kChunkSize - inChunk);
                inChunk += take;
                received += take;
                n -= static_cast<size_t>(take);
                if (inChunk == kChunkSize) {
                    progress();
                    lastChunk = inChunk;
                    inChunk = 0;
                }
            }
            return true;
        };

        step([&] {
            // A retry after a failure starts the transfer again from nothing.
            refused = Refused::No;
            length = received = inChunk = lastChunk = 0;
            file.reset();
            Transferring busy(transferring_);
            got = app_.platform.http.stream(address, r);
        });

        if (closing_) {
            file.reset();  // the temporary file goes with it
            view_.setStatus("Download cancelled.");
            return false;
        }
        if (refused == Refused::InvalidFile) {
            step([&] { app_.ui.beep(); });
            step([&] { view_.setStatus("Invalid File!"); });
            return false;
        }
        if (refused == Refused::HttpError) {
            responseCode_ = got.head.status;
            responseInfo_ = got.head.reason;
            step([&] { Inet1_StateChanged(static_cast<int>(platform::HttpState::Error)); });
            return false;
        }
        if (!got.completed || !file || received != length) {
            file.reset();
            std::string why = got.completed || got.error.empty() ? std::string() : " " + got.error;
            if (length > 0)
                why += " " + std::to_string(received) + " of " + std::to_string(length) + " bytes arrived.";
            step([&] { view_.setStatus("Download failed!" + why); });
            return false;
        }
        // The last piece, then the empty read that ends the loop (none after a final piece of one byte).
        if (inChunk > 0) {
            progress();
            lastChunk = inChunk;
        }
        if (lastChunk != 1) progress();
        bool committed = false;
        step([&] {
            file->commit();
            committed = true;
        });
        if (!committed) return false;
        step([&] { view_.setStatus("Download completed!"); });
        return true;
    });
}

void UpdatesPresenter::DownloadProgress(int percent) {
    Procedure proc{app_, "frmUpdates.DownloadProgress"};
    proc.run([&](Step& step) { step([&] { view_.setProgress(percent); }); });
}

void UpdatesPresenter::Inet1_StateChanged(int state) {
    Procedure proc{app_, "frmUpdates.Inet1_StateChanged"};
    proc.run([&](Step& step) {
        const std::string text = stateText(state, responseCode_, responseInfo_);
        if (state >= 1 && state <= 11) step([&] { view_.setStatus(text); });
    });
}

void UpdatesPresenter::CloseMe() {
    Procedure proc{app_, "frmUpdates.CloseMe"};
    proc.run([&](Step& step) { step([&] { view_.unload(); }); });
}

void UpdatesPresenter::Form_Unload() {
    Procedure proc{app_, "frmUpdates.Form_Unload"};
    proc.run([&](Step& step) { step([&] { closing_ = true; }); });
}

}  // namespace nimbrel
