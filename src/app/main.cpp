// velmora: the desktop application (see README.md).
#include <QtQml/qqmlextensionplugin.h>

#include "app/entry.hpp"

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

int main(int argc, char** argv)
{
    return velmora::Entry::run(argc, argv);
}
