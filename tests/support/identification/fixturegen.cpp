// Writes the seed corpora of the identification fuzz targets:
//   identification_fixturegen <repository>/fuzz/corpus
#include "tests/support/identification/netfixture.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz corpus folder>\n", argv[0]);
        return 2;
    }
    const int written = netfixture::WriteFuzzCorpora(QString::fromLocal8Bit(argv[1]));
    if (written < 0) {
        std::fprintf(stderr, "cannot write below %s\n", argv[1]);
        return 1;
    }
    std::printf("%d files written\n", written);
    return 0;
}
