// dotfield-desktop-judge REPORT: judges a desktop check's report
// (DesktopJudgement.hpp); prints each fault it shows and exits with status 1,
// or says the desktop is sound and exits with status 0 (2 when the report
// cannot be read).

#include <iostream>

#include <QFile>
#include <QString>

#include "Dotfield/tests/Desktop/DesktopJudgement.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: dotfield-desktop-judge REPORT\n";
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "dotfield-desktop-judge: cannot read " << argv[1] << "\n";
        return 2;
    }
    const QStringList faults = Dotfield::DesktopCheck::judgeDesktopReport(QString::fromUtf8(file.readAll()));
    for (const QString& fault : faults) {
        std::cout << "  FAULT " << fault.toStdString() << "\n";
    }
    if (faults.isEmpty()) {
        std::cout << "  sound\n";
    }
    return faults.isEmpty() ? 0 : 1;
}
