#pragma once
// Every query the user starts runs through runInterruptible, so that one
// that takes long, or never ends, can be stopped and the windows stay usable.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace arq::db {
class Connection;
}

namespace arq {

// What the user is told after pressing Cancel (through the prompt seam).
inline const QString kQueryCancelled = QStringLiteral("The query was cancelled.");
// What the progress window says.
inline const QString kQueryRunning = QStringLiteral("The query is still running.  Press Cancel to stop it.");

// Runs work, which reads through conn. When it runs longer than half a
// second, the progress window (progressWindow()) shows, with Cancel, and
// the program's events go on while the query runs. Cancel stops the
// statement that runs (it fails with SQLite's "interrupted"); the user is
// then told kQueryCancelled and false is returned. True when the work ran
// to its end: its own result tells whether it succeeded.
bool runInterruptible(db::Connection& conn, const std::function<void()>& work);

// The progress window of a query that runs long: shown, asked now and then
// whether Cancel was pressed (it lets the program's events run meanwhile,
// so that it paints and answers), hidden when the query ends. A user prompt
// like those of the prompt seam: the program shows a QProgressDialog,
// modal; tests install a ScriptedProgress.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void show(const QString& text) = 0;
    virtual bool cancelled() = 0;
    virtual void hide() = 0;
};

// The window in force: the one installed, else the program's.
ProgressWindow& progressWindow();
// Installs a window (not owned); nullptr restores the program's.
void setProgressWindow(ProgressWindow* window);

// The test form, as ScriptedPrompts is for the prompt seam: it installs
// itself, records the text of every showing, and answers each question
// from a queue (true: Cancel, false: go on); with none queued it is
// cancelled, as its Escape key does.
class ScriptedProgress : public ProgressWindow {
public:
    ScriptedProgress();            // installs itself
    ~ScriptedProgress() override;  // restores the previous window
    ScriptedProgress(const ScriptedProgress&) = delete;
    ScriptedProgress& operator=(const ScriptedProgress&) = delete;

    void queueCancel(bool cancel = true) { m_answers.push_back(cancel); }
    const QStringList& shown() const { return m_shown; }
    int pending() const { return int(m_answers.size()); }

    void show(const QString& text) override { m_shown << text; }
    bool cancelled() override;
    void hide() override {}

private:
    QStringList m_shown;
    std::deque<bool> m_answers;
    ProgressWindow* m_previous = nullptr;
};

} // namespace arq
