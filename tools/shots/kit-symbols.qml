import QtQuick
import QtQuick.Layouts
import Velmora

// Every symbol of the table at 14 and 25 points.
Gallery {
    GridLayout {
        columns: 4
        columnSpacing: 18
        rowSpacing: 6

        Repeater {
            model: Symbols.names

            RowLayout {
                id: cell

                required property string modelData

                spacing: 6

                Symbol {
                    name: cell.modelData
                    size: 14
                }

                Symbol {
                    name: cell.modelData
                    size: 25
                    color: Theme.primary
                }

                Caption {
                    Layout.preferredWidth: 190
                    text: cell.modelData
                }
            }
        }
    }
}
