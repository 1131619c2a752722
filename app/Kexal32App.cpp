#include "app/Kexal32App.h"

#include "kernel/present/KexbaseLib.h"
#include "plugins/brixo/BrixoLib.h"
#include "plugins/kvt/KvtLib.h"
#include "plugins/qumar/QumarLib.h"
#include "plugins/wolby/WolbyLib.h"
#include "plugins/zukor/ZukorLib.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <clocale>

int RunKexal32(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    KexbaseStart();
    // The plug-ins register their device types in the table's order.
    LoadBrixoLib();
    LoadKvtLib();
    LoadZukorLib();
    LoadQumarLib();
    LoadWolbyLib();
    int rc = 0;
    {
        QMainWindow frame;
        frame.setCentralWidget(new QMdiArea);
        frame.show();
        rc = app.exec();
    }
    KexbaseEnd();
    return rc;
}
