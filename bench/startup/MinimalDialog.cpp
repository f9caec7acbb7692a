// The baseline of the start-up benchmark: a minimal Qt dialog, started the way the program starts.
// Its first paint is reported by the same preloaded probe as the program's (FirstPaintProbe.cpp).

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Minimal dialog"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("A minimal Qt dialog.")));
    dialog.setFixedSize(822, 606);
    dialog.exec();
    return 0;
}
