#include "blocker/native_host_installer.h"

#include "blocker/extension_id.h"
#include "json/json_reading.h"
#include "platform/linux/system/helper_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <initializer_list>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace plomvex {

namespace {
constexpr const char* kHostDescription = "PLOMVEX Focus Blocker work-session state";
constexpr const char* kExtensionManifestName = "manifest.json";
constexpr const char* kNativeHostsFolder = "NativeMessagingHosts";
constexpr const char* kHostProgramName = "plomvex-focus-host";
constexpr const char* kExtensionFolder = "BrowserBlocker";
// Each browser: its name, its folder under the configuration folder, and the programs
// that start it.
struct KnownBrowser {
    const char* name;
    const char* folder;
    std::initializer_list<const char*> programs;
};
const KnownBrowser kBrowsers[] = {
    {"Google Chrome", "google-chrome", {"google-chrome", "google-chrome-stable"}},
    {"Chromium", "chromium", {"chromium", "chromium-browser"}},
};

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

QString notInCorrectFormat(const QString& path)
{
    return QStringLiteral("The file “%1” couldn’t be opened because it isn’t in the correct format.")
        .arg(fileName(path));
}

QString noSuchFile(const QString& path)
{
    return QStringLiteral("The file “%1” couldn’t be opened because there is no such file.")
        .arg(fileName(path));
}

// Strict standard base64: only the alphabet, padded to a multiple of four.
std::optional<QByteArray> decodeStandardBase64(const QByteArray& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return decoded.decoded;
}

Outcome<QByteArray> readExtensionPublicKey(const QString& extensionFolder)
{
    const QString path = QDir(extensionFolder).filePath(QString::fromLatin1(kExtensionManifestName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome<QByteArray>::failure(
            QStringLiteral("Couldn’t read “%1”: %2").arg(path, file.errorString()));
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Outcome<QByteArray>::failure(
            QStringLiteral("Couldn’t read “%1”: %2").arg(path, file.errorString()));

    rapidjson::Document document;
    if (const auto fault = json::parse(document, std::string_view(text.constData(), size_t(text.size()))))
        return Outcome<QByteArray>::failure(
            QStringLiteral("“%1” isn’t valid JSON: %2").arg(fileName(path), QString::fromStdString(fault->text())));

    if (!document.IsObject())
        return Outcome<QByteArray>::failure(notInCorrectFormat(path));
    const auto key = document.FindMember("key");
    if (key == document.MemberEnd() || !key->value.IsString())
        return Outcome<QByteArray>::failure(notInCorrectFormat(path));
    auto decoded =
        decodeStandardBase64(QByteArray(key->value.GetString(), key->value.GetStringLength()));
    if (!decoded)
        return Outcome<QByteArray>::failure(notInCorrectFormat(path));
    return *decoded;
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString manifestPath(const QString& browserRoot)
{
    return QDir(browserRoot).filePath(QString::fromLatin1(kNativeHostsFolder) + u'/'
                                      + QString::fromLatin1(kNativeHostName) + QStringLiteral(".json"));
}

Status writeManifest(const QString& browserRoot, const QByteArray& manifest)
{
    const QString path = manifestPath(browserRoot);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("Couldn’t create the folder “%1”.").arg(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(manifest) != manifest.size() || !file.commit())
        return Status::failure(QStringLiteral("Couldn’t write “%1”: %2").arg(path, file.errorString()));
    return Status::success();
}
} // namespace

NativeHostLocations defaultNativeHostLocations()
{
    NativeHostLocations locations;
    locations.extensionFolder = sharedFile(QString::fromLatin1(kExtensionFolder));
    locations.hostProgram = helperFile(QString::fromLatin1(kHostProgramName));
    const QDir configHome(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    for (const KnownBrowser& browser : kBrowsers) {
        const bool installed = std::any_of(browser.programs.begin(), browser.programs.end(), [](const char* program) {
            return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
        });
        locations.browsers.append({QString::fromLatin1(browser.name),
                                   configHome.filePath(QString::fromLatin1(browser.folder)), installed});
    }
    return locations;
}

QByteArray nativeHostManifest(const QString& hostProgram, const QString& extensionId)
{
    const QByteArray path = hostProgram.toUtf8();
    const QByteArray origin = (QStringLiteral("chrome-extension://") + extensionId + u'/').toUtf8();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("name");
    writer.String(kNativeHostName);
    writer.Key("description");
    writer.String(kHostDescription);
    writer.Key("path");
    writer.String(path.constData(), static_cast<rapidjson::SizeType>(path.size()));
    writer.Key("type");
    writer.String("stdio");
    writer.Key("allowed_origins");
    writer.StartArray();
    writer.String(origin.constData(), static_cast<rapidjson::SizeType>(origin.size()));
    writer.EndArray();
    writer.EndObject();
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

namespace {

// The manifest for the host and extension the locations name.
Outcome<QByteArray> manifestFor(const NativeHostLocations& locations)
{
    auto publicKey = readExtensionPublicKey(locations.extensionFolder);
    if (!publicKey)
        return Outcome<QByteArray>::failure(publicKey.error());
    if (!isExecutableFile(locations.hostProgram))
        return Outcome<QByteArray>::failure(noSuchFile(locations.hostProgram));
    return nativeHostManifest(QFileInfo(locations.hostProgram).absoluteFilePath(),
                              extensionIdFromPublicKey(publicKey.value()));
}

// A browser that was started by this user, or can be: one never started yet gets its
// folder from us, and finds the host there when it first starts.
bool installsFor(const BrowserFolder& browser) { return browser.installed || QFileInfo(browser.configRoot).isDir(); }

QString noBrowserText(const NativeHostLocations& locations)
{
    QStringList names;
    for (const BrowserFolder& browser : locations.browsers)
        names.append(browser.name);
    if (names.size() == 1)
        return QStringLiteral("%1 isn’t installed. Install it, then set up the browser extension again.")
            .arg(names.front());
    return QStringLiteral("Neither %1 is installed. Install one of them, then set up the browser extension again.")
        .arg(names.join(QStringLiteral(" nor ")));
}

} // namespace

Status installNativeMessagingHost(const NativeHostLocations& locations, QStringList* writtenFor)
{
    const Outcome<QByteArray> manifest = manifestFor(locations);
    if (!manifest)
        return Status::failure(manifest.error());
    if (std::none_of(locations.browsers.begin(), locations.browsers.end(), installsFor))
        return Status::failure(noBrowserText(locations));
    for (const BrowserFolder& browser : locations.browsers) {
        if (!installsFor(browser))
            continue;
        if (Status written = writeManifest(browser.configRoot, manifest.value()); !written)
            return written;
        if (writtenFor)
            writtenFor->append(browser.name);
    }
    return Status::success();
}

Outcome<QStringList> refreshNativeMessagingHost(const NativeHostLocations& locations)
{
    const bool setUp = std::any_of(locations.browsers.begin(), locations.browsers.end(),
                                   [](const BrowserFolder& browser) { return QFileInfo::exists(manifestPath(browser.configRoot)); });
    if (!setUp)
        return QStringList {};
    const Outcome<QByteArray> manifest = manifestFor(locations);
    if (!manifest)
        return Outcome<QStringList>::failure(manifest.error());
    QStringList written;
    for (const BrowserFolder& browser : locations.browsers) {
        if (!installsFor(browser))
            continue;
        QFile present(manifestPath(browser.configRoot));
        if (present.open(QIODevice::ReadOnly) && present.size() == manifest.value().size()
            && present.readAll() == manifest.value())
            continue;
        if (Status done = writeManifest(browser.configRoot, manifest.value()); !done)
            return Outcome<QStringList>::failure(done.error());
        written.append(browser.name);
    }
    return written;
}

} // namespace plomvex
