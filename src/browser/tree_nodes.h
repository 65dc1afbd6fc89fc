// Small rules about tree nodes that the tree pane and the editing commands share.
#pragma once

#include <QString>

class QTreeWidgetItem;

namespace browser {

// "lx" and "zlx" tag class nodes; "nr" documents.
bool isClassTag(const QString& tag);
// The prompt line of a class password: "Please input password for Class <title>: ".
QString classPasswordPrompt(const QString& title);
// Every child class of item that was not opened yet shows an expander: its children appear
// only as it is opened.
void showUnopenedExpanders(QTreeWidgetItem* item);

}  // namespace browser
