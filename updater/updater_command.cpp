// Orders the updater's steps: check the words, find the executable, open the file
// beside it, download into it, then swap it in.
#include "updater/updater_command.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <system_error>

#include "base/printable_text.h"
#include "base/update_signature.h"
#include "updater/progress_display.h"
#include "updater/replacement_file.h"
#include "updater/target_executable.h"
#include "updater/update_arguments.h"

namespace veltra {
namespace {

constexpr mode_t kExecutableMode = 0755;

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

std::string FileError(const ReplacementFile& file, const std::filesystem::path& target) {
    const int error = file.ErrorNumber();
    const std::string system = std::strerror(error);
    const std::string directory = target.parent_path().string();
    switch (file.FailedStep()) {
        case ReplacementFile::Step::kCreate:
            if (IsPermissionError(error)) {
                return "没有写入权限，无法在 " + directory + " 中写入新程序 (" + system + ")";
            }
            return "无法在 " + directory + " 中创建临时文件 (" + system + ")";
        case ReplacementFile::Step::kWrite:
        case ReplacementFile::Step::kSync:
        case ReplacementFile::Step::kClose:
            return "无法写入新程序 (" + system + ")";
        case ReplacementFile::Step::kMode:
            return "无法设置新程序的执行权限 (" + system + ")";
        case ReplacementFile::Step::kRename:
            return "无法替换 " + target.string() + " (" + system + ")";
        case ReplacementFile::Step::kNone:
            break;
    }
    return "无法写入新程序";
}

// The reason can quote the server's texts (the address, libcurl's words about it).
int Fail(std::ostream& err, const std::string& why) {
    err << "更新失败 (update failed): " << PrintableText(why)
        << "\n原程序未改动 (the old program is unchanged).\n";
    err.flush();
    return 1;
}

// A signature file is 64 bytes, or 88 characters of base64 with a line end.
constexpr size_t kMaxSignatureFile = 4096;

}  // namespace

int RunUpdaterCommand(const std::vector<std::string>& args, const UpdaterEnvironment& environment,
                      std::ostream& out, std::ostream& err) {
    const ParsedUpdateArguments parsed = ParseUpdateArguments(args);
    if (!parsed.ok) {
        err << parsed.error << "\n" << UpdaterUsage();
        return 2;
    }
    const UpdateArguments& words = parsed.value;
    const std::filesystem::path runDirectory =
        words.runDirectory.empty() ? environment.ownDirectory : words.runDirectory;

    // The version and the address come from the application server: printed without
    // their control characters, so they cannot drive the terminal.
    const std::string newVersion = PrintableText(words.newVersion);
    out << "正在更新 " << PrintableText(words.name) << ": " << PrintableText(words.ownVersion)
        << " -> " << newVersion << "\n";
    out.flush();
    if (runDirectory.empty()) return Fail(err, "找不到运行目录 (no run directory)");
    const TargetExecutable target = FindTargetExecutable(runDirectory, words.exeName);
    if (!target.ok) return Fail(err, target.error);

    // From here on the program is started again whatever happens: the old one with the
    // reason, so the user sees why nothing changed.
    const auto failAndRestart = [&](const std::string& why) {
        const int code = Fail(err, why);
        if (environment.restart) {
            std::vector<std::string> again = words.programOptions;
            again.push_back("--update-error");
            again.push_back(why);
            environment.restart(target.path, again);
        }
        return code;
    };
    if (!IsDownloadAddress(words.address)) {
        return failAndRestart("下载地址必须以 http:// 或 https:// 开头 (not an http address): " +
                              PrintableText(words.address));
    }

    // Opened before the download, so a directory we cannot write to fails at once.
    ReplacementFile file;
    if (!file.Create(target.path)) return failAndRestart(FileError(file, target.path));

    out << "下载 " << PrintableText(words.address) << "\n";
    out.flush();
    const HttpDownload download(environment.download);
    const std::string signatureAddress = words.address + ".sig";
    std::string signature;
    const DownloadResult signatureFetched = download.Fetch(
        signatureAddress,
        [&signature](std::span<const unsigned char> bytes) {
            if (signature.size() + bytes.size() > kMaxSignatureFile) return false;
            signature.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return true;
        },
        nullptr);
    if (!signatureFetched.ok) {
        file.Discard();
        return failAndRestart(
            "没有取到更新文件的签名 " + signatureAddress + " (no signature): " +
            (signatureFetched.writeFailed ? "签名文件过大 (too large)" : signatureFetched.error));
    }

    ProgressDisplay progress(out, environment.progressBar);
    // The bytes are kept for the signature check as they go to the file.
    std::vector<unsigned char> received;
    // A new version is not many times the size of the old one: a server sending more
    // fills no disk.
    DownloadOptions options = environment.download;
    std::error_code sizeError;
    const auto oldSize = std::filesystem::file_size(target.path, sizeError);
    options.maxBytes =
        std::max<int64_t>(environment.minimumDownloadCap,
                          sizeError ? 0 : static_cast<int64_t>(oldSize) * kDownloadSizeFactor);
    const HttpDownload fileDownload(options);
    const DownloadResult fetched = fileDownload.Fetch(
        words.address,
        [&file, &received](std::span<const unsigned char> bytes) {
            received.insert(received.end(), bytes.begin(), bytes.end());
            return file.Write(bytes);
        },
        &progress);
    progress.Finish();
    if (!fetched.ok) {
        const std::string why = fetched.writeFailed ? FileError(file, target.path) : fetched.error;
        file.Discard();
        return failAndRestart(why);
    }
    const SignatureCheck check = VerifyUpdateSignature(
        received, signature,
        environment.trustedKey.empty() ? TrustedUpdateKey() : environment.trustedKey);
    if (!check.ok) {
        file.Discard();
        return failAndRestart(check.error);
    }
    if (!file.Commit(kExecutableMode)) return failAndRestart(FileError(file, target.path));

    out << "签名正确 (signature verified)\n";
    out << "更新完成 (updated): " << PrintableText(target.path.string()) << " 已更新至 "
        << newVersion << "\n";
    out.flush();
    if (environment.restart) environment.restart(target.path, words.programOptions);
    return 0;
}

}  // namespace veltra
