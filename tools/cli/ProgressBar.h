#pragma once

#include <QString>

#include <cstdio>

// A one-line progress display on a terminal: a bar, a label and "n / total", redrawn in place.
// On anything but a terminal (a pipe, a file, a test) it writes nothing at all.
class ProgressBar final
{
public:
    explicit ProgressBar(std::FILE *stream = stderr);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    bool Enabled() const { return enabled; }
    // `fraction` (0..1) fills the bar; label and counter follow it.
    void Show(double fraction, const QString &label, int number, int total);
    // Erases the line, so that messages after it start on a clean line.
    void Clear();

private:
    std::FILE *stream;
    bool enabled;
    bool shown = false;
    QString lastLine;
};
