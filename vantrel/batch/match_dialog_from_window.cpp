// The Match dialog over the main window's Join tab.
#include "batch/match_dialog.h"
#include "main_window/main_window.h"

void showMatchDialog(MainWindow& owner) {
    MatchDialog::Setup setup;
    // Both shownFolder and joinFolder come from the Join tab's folder box; fileNames take the file
    // box's entries in row order.
    setup.shownFolder = owner.joinPage()->JoinDirBox()->path();
    setup.filesFolder = owner.joinPage()->JoinFileBox()->path();
    for (int i = 0; i < owner.joinPage()->JoinFileBox()->count(); ++i)
        setup.fileNames << owner.joinPage()->JoinFileBox()->fileName(i);
    setup.joinFolder = owner.joinPage()->JoinDirBox()->path();
    // Clears both channel lists and refills them by index, [0] being left and [1] right. Each
    // names list is read alongside its keys list, so it must be at least as long.
    setup.replaceJoinLists = [&owner](const QStringList& leftKeys, const QStringList& leftNames,
                                      const QStringList& rightKeys, const QStringList& rightNames) {
        JoinListWidget* left = owner.joinPage()->JoinChannelFiles()[0];
        JoinListWidget* right = owner.joinPage()->JoinChannelFiles()[1];
        left->clearRows();
        right->clearRows();
        for (qsizetype i = 0; i < leftKeys.size(); ++i) left->appendRow(leftKeys[i], leftNames[i]);
        for (qsizetype i = 0; i < rightKeys.size(); ++i) right->appendRow(rightKeys[i], rightNames[i]);
    };
    MatchDialog dialog(std::move(setup), &owner);
    dialog.exec();
}
