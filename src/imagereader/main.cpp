// plomvex-image-reader: decodes the pictures the program hands it, one at a time, inside
// the limits of a small sandbox: a picture crafted to cost gigabytes or minutes ends this
// process, not the program.
//
//   plomvex-image-reader --serve
//
// The program starts it with a stream socket as descriptor 3 (platform/
// picture_reader_protocol.h) and ends it when it is no longer needed.

#include "imagereader/picture_service.h"
#include "imagereader/sandbox.h"
#include "platform/picture_reader_protocol.h"

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plomvex;

namespace {

// The toolkit scales a large picture on a few threads; more would only map more stacks.
constexpr int kScalingThreads = 2;

void warn(const QString& text)
{
    std::fprintf(stderr, "plomvex-image-reader: %s\n", text.toLocal8Bit().constData());
}

// A decoder's warning goes straight to the standard error: the toolkit's own handler
// first opens the terminal to see where to write, which the filter no longer allows.
void writeWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    const QByteArray line = "plomvex-image-reader: " + text.toLocal8Bit() + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
}

} // namespace

int main(int argc, char** argv)
{
    struct stat socket {};
    if (argc != 2 || std::strcmp(argv[1], picture_protocol::kServeArgument) != 0
        || ::fstat(picture_protocol::kReaderSocket, &socket) != 0 || !S_ISSOCK(socket.st_mode)) {
        std::fprintf(stderr, "usage: plomvex-image-reader --serve (started by plomvex, with its socket as descriptor 3)\n");
        return 2;
    }
    // Gone with the program however it ends: the kernel kills this reader when the
    // program's thread that started it ends (the program keeps one for that alone), and a
    // program that ended before this was asked has closed its end of the socket.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    pollfd program {picture_protocol::kReaderSocket, POLLRDHUP, 0};
    if (::poll(&program, 1, 0) > 0 && (program.revents & (POLLHUP | POLLRDHUP)))
        return 0;
    // Nothing of the program's but the socket and the standard three.
    ::close_range(picture_protocol::kReaderSocket + 1, ~0U, 0);
    qInstallMessageHandler(writeWarning);
    // One heap: each thread's own arena would reserve 64 MB of the address space.
    ::mallopt(M_ARENA_MAX, 1);
    image_reader::startScalingThreads(kScalingThreads);

    image_reader::loadImagePlugins();
    image_reader::HeldDescriptors held;
    held.socket = picture_protocol::kReaderSocket;
    held.log = STDERR_FILENO;
    held.peakReset = image_reader::openMemoryCounts();
    if (const QString failed = image_reader::applyLimits(); !failed.isEmpty()) {
        warn(QStringLiteral("could not set its limits (%1)").arg(failed));
        return 1;
    }
    int status = 0;
    if (const QString refused = image_reader::enterFilter(held); refused.isEmpty()) {
        status = image_reader::servePictures(picture_protocol::kReaderSocket);
    } else {
        // Unfiltered, a decoder a crafted picture took over could reach the whole session:
        // every picture is refused instead, and the program says why.
        warn(QStringLiteral("reads no picture: %1").arg(refused));
        status = image_reader::refusePictures(picture_protocol::kReaderSocket, image_reader::Refusal::noSandbox);
    }
    // No teardown: nothing is left to save, and the toolkit's would only open files.
    std::fflush(stderr);
    ::_exit(status);
}
