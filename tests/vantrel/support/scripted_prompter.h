// A Prompter for tests: records every prompt, answers questions and pickers from a script, and
// counts a prompt nobody scripted as unexpected (the answer is then No / cancelled).
#pragma once

#include "common/prompter.h"

#include <QStringList>
#include <deque>
#include <vector>

struct PromptRecord {
    enum Kind { Message, MessageOkCancel, Question, Folder } kind;
    QString text;
    QString title;
    MessageIcon icon;
};

class ScriptedPrompter final : public Prompter {
public:
    ScriptedPrompter() { setPrompter(this); }
    ~ScriptedPrompter() override { setPrompter(nullptr); }

    std::vector<PromptRecord> records;
    std::deque<bool> yesNoAnswers;      // next answers of askYesNo
    std::deque<QString> folderAnswers;  // next answers of pickFolder
    int unexpected = 0;                 // questions or pickers asked with no scripted answer

    void message(QWidget*, const QString& text, const QString& title, MessageIcon icon) override {
        records.push_back({PromptRecord::Message, text, title, icon});
    }
    void messageOkCancel(QWidget*, const QString& text, const QString& title, MessageIcon icon) override {
        records.push_back({PromptRecord::MessageOkCancel, text, title, icon});
    }
    bool askYesNo(QWidget*, const QString& text, const QString& title, MessageIcon icon) override {
        records.push_back({PromptRecord::Question, text, title, icon});
        if (yesNoAnswers.empty()) {
            ++unexpected;
            return false;
        }
        bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    QString pickFolder(QWidget*, const QString& prompt, const QString&) override {
        records.push_back({PromptRecord::Folder, prompt, QString(), MessageIcon::None});
        if (folderAnswers.empty()) {
            ++unexpected;
            return QString();
        }
        QString answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }

    const PromptRecord* last() const { return records.empty() ? nullptr : &records.back(); }
    QStringList texts() const {
        QStringList out;
        for (const auto& r : records) out << r.text;
        return out;
    }
};
