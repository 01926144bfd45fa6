// The Match dialog: pairs the mono files of a folder by their probed audio properties and gives the
// pairs back for the Join lists.
#pragma once

#include "common/talvorn_probe.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the dialog works on: the Join tab's folder and the entries of its file list.
struct MatchSource {
    QString shownFolder;    // the Join tab's folder list path, shown in SrcFolderName
    QString filesFolder;    // the folder of the Join file list
    QStringList fileNames;  // every entry of the Join file list, in order
    QString joinFolder;     // the folder list path the Join rows are keyed under
};

// What Accept gives: the keys (full paths) of both Join lists; row k of each holds pair k.
struct MatchedPairs {
    QStringList leftPaths;
    QStringList rightPaths;
};

// Shows the modal Match dialog over `parent`; the pairs when the user accepted them.
std::optional<MatchedPairs> showMatchDialog(const MatchSource& source, QWidget* parent);

// One candidate's probed properties.
struct MatchFileInfo {
    QString file_name;  // as the folder lists it
    int spare = 0;
    int bits = 0;
    int block_align = 0;
    uint64_t dataSize = 0;  // the whole size: files 4 GiB apart differ
    int channels = 0;
    int samplerate = 0;
    int is_float = 0;
    int big_endian = 0;
    int data_offset = 0;
    int has_bext = 0;
};

MatchFileInfo matchInfoFromProbe(const QString& fileName, const ProbeRecord& probe);

// True when the ten property fields are equal (the names are not compared).
bool sameAudioFormat(const MatchFileInfo& a, const MatchFileInfo& b);

// Pairs in list order: each unpaired candidate takes the first later unpaired candidate of the
// same format. Returns (first, second) index pairs ordered by the first index; an odd one out
// stays unpaired.
std::vector<std::pair<int, int>> pairCandidates(const std::vector<MatchFileInfo>& candidates);

class MatchDialog : public QDialog {
    Q_OBJECT
public:
    MatchDialog(MatchSource source, QWidget* parent);

    // The pairs Accept took, once it has closed the dialog.
    const std::optional<MatchedPairs>& accepted() const { return accepted_; }

    void FillLeftBox();
    void MatchButton_Click();
    void AcceptButton_Click();

private:
    void followSelection(QListWidget* from, QListWidget* to);

    QLabel* DescriptionLabel = nullptr;
    QLineEdit* SrcFolderName = nullptr;
    QListWidget* LeftList = nullptr;
    QListWidget* RightList = nullptr;
    QPushButton* MatchButton = nullptr;
    QPushButton* AcceptButton = nullptr;
    QPushButton* CancelButton = nullptr;

    MatchSource source_;
    std::vector<MatchFileInfo> records_;  // one per entry of LeftList before the pairing
    std::optional<MatchedPairs> accepted_;
    bool following_ = false;
};
