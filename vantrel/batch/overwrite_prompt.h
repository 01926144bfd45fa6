// The question asked when an output file already exists.
#pragma once

#include <QString>

enum class OverwriteAnswer { Yes = 0, YesToAll = 1, No = 2, Cancel = 3 };

class OverwritePrompt {
public:
    virtual ~OverwritePrompt() = default;
    virtual OverwriteAnswer ask(const QString& message) = 0;
};
