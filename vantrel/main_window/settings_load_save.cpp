// Restoring the window's options, folders and list columns at start-up and saving them at exit.
// A stored value that cannot be read, or lies outside what its control accepts, gives the key's
// default: a bad value must never stop start-up.
#include "main_window/main_window.h"

#include "common/number_text.h"
#include "main_window/settings_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <climits>
#include <cmath>
#include <cstddef>

namespace {

// SaveSettings deletes these three sections and TEMPLATES before writing, so each save replaces
// their whole contents.
const QString kWindow = QStringLiteral("WINDOW");
const QString kSettings = QStringLiteral("SETTINGS");
const QString kPaths = QStringLiteral("PATHS");

// Positions and widths beyond this many twips (about 70 m) are not real layouts.
constexpr double kTwipsLimit = 1.0e8;

// The fallback is also the default text for a missing key. So a missing key and any text
// parseStoredInteger rejects both give fallback, and fallback is returned as it is, without being
// checked against minimum and maximum.
long long readInteger(SettingsStore& store, const QString& section, const QString& key, long long fallback,
                      long long minimum, long long maximum) {
    const QString text = store.read(section, key, QString::number(fallback));
    return parseStoredInteger(text, minimum, maximum).value_or(fallback);
}

// Widths pass a minimum of 0 and positions pass -kTwipsLimit. A stored width of -10 or 2e8 gives
// the fallback, while a stored top of -10 is kept.
double readTwips(SettingsStore& store, const QString& section, const QString& key, double fallback, double minimum) {
    const auto value = parseStoredNumber(store.read(section, key, formatStoredNumber(fallback)));
    if (!value || *value < minimum || *value > kTwipsLimit) return fallback;
    return *value;
}

// The index of the checked option of a group, or -1.
template <std::size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& group) {
    // The first checked option wins. With none checked, the -1 lets SaveSettings write a fixed
    // number or skip the key.
    for (std::size_t i = 0; i < N; ++i)
        if (group[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// Checks the option of a group whose number (0 to N-1) is stored under `key`; any other value checks
// the fallback.
template <std::size_t N>
void checkStoredOption(SettingsStore& store, const QString& key, long long fallback,
                       const std::array<QRadioButton*, N>& group) {
    // The bounds 0 to N-1 given to readInteger are what keep the index inside the group.
    const long long index = readInteger(store, kSettings, key, fallback, 0, static_cast<long long>(N) - 1);
    group[static_cast<std::size_t>(index)]->setChecked(true);
}

}  // namespace

void MainWindow::LoadSettings() {
    SettingsStore store;
    // Every folder key missing from the store defaults to the current working directory.
    const QString here = QDir::currentPath();

    const double top = readTwips(store, kWindow, QStringLiteral("Top"), 0, -kTwipsLimit);
    const double left = readTwips(store, kWindow, QStringLiteral("Left"), 0, -kTwipsLimit);
    // Each position keeps the twips it was read as beside its pixels, so SaveSettings can write
    // the same twips back if the window did not move.
    restoredTop_ = {twipsToPixelsY(top), top};
    restoredLeft_ = {twipsToPixelsX(left), left};
    move(restoredLeft_.pixels, restoredTop_.pixels);

    // ActiveTab counts tabs from 1: a stored 3 selects tab index 2 below.
    activeTab_ = static_cast<int>(readInteger(store, kSettings, QStringLiteral("ActiveTab"), 1, 1, 3));
    atmos_->UseForOutputCheck()[0]->setChecked(
        readInteger(store, kSettings, QStringLiteral("UseForOutputCheck0"), 0, 0, 1) == 1);
    atmos_->UseForOutputCheck()[1]->setChecked(
        readInteger(store, kSettings, QStringLiteral("UseForOutputCheck1"), 0, 0, 1) == 1);
    atmos_->TetherCheck()->setChecked(readInteger(store, kSettings, QStringLiteral("TetherCheck"), 0, 0, 1) == 1);
    MainTab->setCurrentIndex(activeTab_ - 1);

    split_->SplitFileTypesBox()->setCurrentIndex(
        static_cast<int>(readInteger(store, kSettings, QStringLiteral("SplitFileSpec"), 0, 0, 2)));
    join_->JoinFileTypesBox()->setCurrentIndex(
        static_cast<int>(readInteger(store, kSettings, QStringLiteral("JoinFileSpec"), 0, 0, 2)));
    // The range starts at -1, the current row of a list with no row chosen, which SaveSettings may
    // have written. setCurrentRow(-1) leaves no row current.
    split_->SplitSeparatorListBox()->setCurrentRow(
        static_cast<int>(readInteger(store, kSettings, QStringLiteral("SplitSeparator"), 0, -1, 2)));

    LastSplitSourceFolder = store.read(kPaths, QStringLiteral("LastSplitSourceFolder"), here);
    LastJoinSourceFolder = store.read(kPaths, QStringLiteral("LastJoinSourceFolder"), here);
    LastBWFADMPath = store.read(kPaths, QStringLiteral("LastBWFADMPath"), here);
    LastStandardPath = store.read(kPaths, QStringLiteral("LastStandardPath"), here);
    LastBWFADMOutputFolder = store.read(kPaths, QStringLiteral("LastBWFADMOutputFolder"), here);
    split_->SplitTargetFolderName()->setText(store.read(kPaths, QStringLiteral("SplitTargetFolderName"), here));
    join_->JoinTargetFolderName()->setText(store.read(kPaths, QStringLiteral("JoinTargetFolderName"), here));

    checkStoredOption(store, QStringLiteral("SplitOutputFolderOption"), 0, split_->SplitOutputDestOption());
    checkStoredOption(store, QStringLiteral("JoinOutputFolderOption"), 0, join_->JoinOutputDestOption());
    // ChannelNameOption defaults to its third option (index 2), while the other groups default to
    // their first.
    checkStoredOption(store, QStringLiteral("ChannelNameOption"), 2, join_->ChannelNameOption());
    // These two count any whole number outside 0 to 1 as 0.
    const long long timecode =
        readInteger(store, kSettings, QStringLiteral("TimeCodeOption"), 0, LLONG_MIN / 2, LLONG_MAX / 2);
    join_->TimeCodeOption()[timecode == 1 ? 1 : 0]->setChecked(true);
    const long long letters =
        readInteger(store, kSettings, QStringLiteral("SplitFileChannelOption"), 0, LLONG_MIN / 2, LLONG_MAX / 2);
    split_->SplitFileChannelOption()[letters == 1 ? 1 : 0]->setChecked(true);

    const QString splitKeys[3] = {QStringLiteral("FolderColWidth"), QStringLiteral("FileColWidth"),
                                  QStringLiteral("SizeColWidth")};
    const QString columnKeys[3] = {QStringLiteral("Folder"), QStringLiteral("File"), QStringLiteral("Size")};
    // These defaults are the widths SplitPage::build gives the columns before the settings are
    // read.
    const double splitDefaults[3] = {3200, 2880, 1440};
    // Each Split column width is read in twips and kept with its pixel value for SaveSettings. It
    // is then applied to the column that columnOfKey finds for its name.
    for (std::size_t i = 0; i < restoredSplitWidths_.size(); ++i) {
        const double twips = readTwips(store, kSettings, splitKeys[i], splitDefaults[i], 0);
        restoredSplitWidths_[i] = {twipsToPixelsX(twips), twips};
        split_->SelectedFiles()->setColumnWidth(SelectedFilesView::columnOfKey(columnKeys[i]),
                                                restoredSplitWidths_[i].pixels);
    }
    const int sortKey = static_cast<int>(readInteger(store, kSettings, QStringLiteral("SortKey"), 0, 0, 2));
    const int sortOrder = static_cast<int>(readInteger(store, kSettings, QStringLiteral("SortOrder"), 0, 0, 1));
    // setSortState only re-sorts a list that is already sorted. At start-up it records the key and
    // order, and the rows keep their order until the first header click.
    split_->SelectedFiles()->setSortState(sortKey, sortOrder);
    const QString joinKeys[2] = {QStringLiteral("LeftFileNameWidth"), QStringLiteral("RightFileNameWidth")};
    for (std::size_t i = 0; i < restoredJoinWidths_.size(); ++i) {
        // Both join file-name columns default to 2450 twips, read from LeftFileNameWidth and
        // RightFileNameWidth.
        const double twips = readTwips(store, kSettings, joinKeys[i], 2450, 0);
        restoredJoinWidths_[i] = {twipsToPixelsX(twips), twips};
        join_->JoinChannelFiles()[i]->setColumnWidth(0, restoredJoinWidths_[i].pixels);
    }
    // Called after every control above has been given its restored value.
    applyTabStates();
    // Handles pending events, including any queued by the changes above, before the caller
    // continues.
    QApplication::processEvents();
}

void MainWindow::SaveSettings() {
    // An unchanged pixel value is saved as the twips it was restored from.
    auto twips = [](const RestoredTwips& restored, int pixels, double converted) {
        return formatStoredNumber(pixels == restored.pixels ? restored.twips : std::round(converted));
    };
    auto flag = [](bool set) { return set ? QStringLiteral("1") : QStringLiteral("0"); };

    SettingsStore store;
    // Clearing first means any key not written below, such as TimeCodeOption with no option
    // checked, is missing on the next load and takes its default.
    for (const QString& section : {kWindow, kSettings, kPaths, QStringLiteral("TEMPLATES")})
        store.deleteSection(section);

    const QPoint position = pos();
    store.write(kWindow, QStringLiteral("Top"), twips(restoredTop_, position.y(), pixelsToTwipsY(position.y())));
    store.write(kWindow, QStringLiteral("Left"), twips(restoredLeft_, position.x(), pixelsToTwipsX(position.x())));
    // activeTab_ is refreshed here so it matches the tab being saved, again counted from 1.
    activeTab_ = MainTab->currentIndex() + 1;
    store.write(kSettings, QStringLiteral("ActiveTab"), QString::number(activeTab_));
    store.write(kSettings, QStringLiteral("SplitFileSpec"),
                QString::number(split_->SplitFileTypesBox()->currentIndex()));
    store.write(kSettings, QStringLiteral("JoinFileSpec"), QString::number(join_->JoinFileTypesBox()->currentIndex()));
    store.write(kSettings, QStringLiteral("SplitSeparator"),
                QString::number(split_->SplitSeparatorListBox()->currentRow()));
    store.write(kPaths, QStringLiteral("LastSplitSourceFolder"), split_->SplitDirBox()->path());
    // Written as 0 when the first option is checked and as 1 otherwise, even when neither option
    // is checked.
    store.write(kSettings, QStringLiteral("SplitOutputFolderOption"),
                flag(!split_->SplitOutputDestOption()[0]->isChecked()));
    const int joinDestination = checkedIndex(join_->JoinOutputDestOption());
    // 0 and 1 are kept. Any other index, including -1 for none checked, is written as 2.
    store.write(kSettings, QStringLiteral("JoinOutputFolderOption"),
                QString::number(joinDestination == 0 || joinDestination == 1 ? joinDestination : 2));
    store.write(kSettings, QStringLiteral("SplitFileChannelOption"),
                flag(!split_->SplitFileChannelOption()[0]->isChecked()));
    const int channelName = checkedIndex(join_->ChannelNameOption());
    store.write(kSettings, QStringLiteral("ChannelNameOption"),
                QString::number(channelName == 0 || channelName == 1 ? channelName : 2));
    const int timecode = checkedIndex(join_->TimeCodeOption());
    if (timecode >= 0) store.write(kSettings, QStringLiteral("TimeCodeOption"), QString::number(timecode));
    store.write(kPaths, QStringLiteral("LastJoinSourceFolder"), join_->JoinDirBox()->path());
    store.write(kPaths, QStringLiteral("SplitTargetFolderName"), split_->SplitTargetFolderName()->text());
    store.write(kPaths, QStringLiteral("JoinTargetFolderName"), join_->JoinTargetFolderName()->text());
    store.write(kPaths, QStringLiteral("LastBWFADMPath"), atmos_->BWFADMFolderList()->path());
    store.write(kPaths, QStringLiteral("LastStandardPath"), atmos_->StandardFolderList()->path());
    store.write(kPaths, QStringLiteral("LastBWFADMOutputFolder"), atmos_->OutputFolderText()->text());

    const QString splitKeys[3] = {QStringLiteral("FolderColWidth"), QStringLiteral("FileColWidth"),
                                  QStringLiteral("SizeColWidth")};
    const QString columnKeys[3] = {QStringLiteral("Folder"), QStringLiteral("File"), QStringLiteral("Size")};
    for (std::size_t i = 0; i < restoredSplitWidths_.size(); ++i) {
        // Widths are read through the same key-to-column mapping that LoadSettings used to apply
        // them.
        const int width = split_->SelectedFiles()->columnWidth(SelectedFilesView::columnOfKey(columnKeys[i]));
        store.write(kSettings, splitKeys[i], twips(restoredSplitWidths_[i], width, pixelsToTwipsX(width)));
    }
    // The sort key and order are saved whether or not the list has been sorted this session.
    store.write(kSettings, QStringLiteral("SortKey"), QString::number(split_->SelectedFiles()->sortKey()));
    store.write(kSettings, QStringLiteral("SortOrder"), QString::number(split_->SelectedFiles()->sortOrder()));
    const int leftWidth = join_->JoinChannelFiles()[0]->columnWidth(0);
    const int rightWidth = join_->JoinChannelFiles()[1]->columnWidth(0);
    // The left width is written under JoinLeftFileNameWidth as well as LeftFileNameWidth.
    // LoadSettings reads only LeftFileNameWidth.
    const QString leftText = twips(restoredJoinWidths_[0], leftWidth, pixelsToTwipsX(leftWidth));
    store.write(kSettings, QStringLiteral("JoinLeftFileNameWidth"), leftText);
    store.write(kSettings, QStringLiteral("LeftFileNameWidth"), leftText);
    store.write(kSettings, QStringLiteral("RightFileNameWidth"),
                twips(restoredJoinWidths_[1], rightWidth, pixelsToTwipsX(rightWidth)));

    // Check boxes are stored as "1" or "0", which LoadSettings reads with the range 0 to 1.
    store.write(kSettings, QStringLiteral("UseForOutputCheck0"), flag(atmos_->UseForOutputCheck()[0]->isChecked()));
    store.write(kSettings, QStringLiteral("UseForOutputCheck1"), flag(atmos_->UseForOutputCheck()[1]->isChecked()));
    store.write(kSettings, QStringLiteral("TetherCheck"), flag(atmos_->TetherCheck()->isChecked()));
}
