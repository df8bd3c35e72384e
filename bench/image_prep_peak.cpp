// Prepares the photo named on the command line once and prints, in kB, the
// resident memory of this process before the preparation and its peak:
// "before peak". The peak is VmHWM, which starts afresh with the program;
// getrusage's maxrss would carry the parent's figure over fork and exec.
#include "base/errors.h"
#include "pictures/image_prep.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <QFile>

namespace {

// A "Vm...:" figure of /proc/self/status, in kB.
long status_kb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_prep_peak PHOTO\n");
        return 2;
    }
    const QString photo = QString::fromLocal8Bit(argv[1]);
    const long before = status_kb("VmRSS:");
    try {
        QFile::remove(process_image(photo));
    } catch (const Failure& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%ld %ld\n", before, status_kb("VmHWM:"));
    return 0;
}
