// Memory the program has freed goes back to the system when asked, also
// when it lies below memory still in use.

#include "app/ReleaseMemory.h"

#include <QtTest>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// The resident set of this process in KB.
long residentKB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace

class TestReleaseMemory : public QObject {
    Q_OBJECT
private slots:
    void freedMemoryLeavesTheResidentSet();
};

void TestReleaseMemory::freedMemoryLeavesTheResidentSet()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("the address sanitizer's allocator keeps freed memory in quarantine");
#endif
    // 8 MB in small blocks, as start-up's temporaries are, each written so
    // it is resident; the last one stays in use so the heap cannot simply shrink.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 8192; ++i) {
        blocks.emplace_back(new char[1000]);
        std::memset(blocks.back().get(), i, 1000);
    }
    auto kept = std::make_unique<char[]>(1000);
    std::memset(kept.get(), 1, 1000);
    blocks.clear();
    const long before = residentKB();
    QVERIFY(before > 0);

    makeMemoryRelease()->releaseFreeMemory();

    const long after = residentKB();
    QVERIFY2(before - after > 4000, qPrintable(QStringLiteral("%1 KB before, %2 KB after").arg(before).arg(after)));
}

QTEST_APPLESS_MAIN(TestReleaseMemory)
#include "tst_releasememory.moc"
