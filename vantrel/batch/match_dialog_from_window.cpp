// The Match dialog over the main window's Join tab.
#include "batch/match_dialog.h"
#include "main_window/main_window.h"

void showMatchDialog(MainWindow& owner) {
    MatchDialog::Setup setup;
    setup.shownFolder = owner.JoinDirBox->path();
    setup.filesFolder = owner.JoinFileBox->path();
    for (int i = 0; i < owner.JoinFileBox->count(); ++i) setup.fileNames << owner.JoinFileBox->fileName(i);
    setup.joinFolder = owner.JoinDirBox->path();
    setup.replaceJoinLists = [&owner](const QStringList& leftKeys, const QStringList& leftNames,
                                      const QStringList& rightKeys, const QStringList& rightNames) {
        JoinListWidget* left = owner.JoinChannelFiles[0];
        JoinListWidget* right = owner.JoinChannelFiles[1];
        left->clearRows();
        right->clearRows();
        for (qsizetype i = 0; i < leftKeys.size(); ++i) left->appendRow(leftKeys[i], leftNames[i]);
        for (qsizetype i = 0; i < rightKeys.size(); ++i) right->appendRow(rightKeys[i], rightNames[i]);
    };
    MatchDialog dialog(std::move(setup), &owner);
    dialog.exec();
}
