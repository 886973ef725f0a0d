#pragma once
// The runtime: one object that holds the console, the printer, the pending input fields, the
// variables and the module calls, and runs a program's main module to its exit status.
// Application modules are plain functions that call it statement by statement.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>

#include "runtime/console.h"
#include "runtime/errors.h"
#include "runtime/exit_status.h"
#include "runtime/fields.h"
#include "runtime/given_name.h"
#include "runtime/literal_cache.h"
#include "runtime/literal_text.h"
#include "runtime/modules.h"
#include "runtime/printer.h"
#include "runtime/template_shapes.h"
#include "runtime/value.h"
#include "runtime/variables.h"

namespace kestora {

// Where the fixed work areas come from at start; a test can make it fail.
class WorkingMemory {
public:
    virtual ~WorkingMemory() = default;
    // `bytes` of memory for the whole run, or nullptr when there is not enough.
    virtual std::byte* obtain(std::size_t bytes) = 0;
};

class Runtime {
public:
    Runtime(Terminal& terminal, PrinterDevice& printerDevice, WorkingMemory* memory = nullptr);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Starts the runtime services, runs the main module at call level 0 and ends the program:
    // 0 after a normal end, 1 after an error report, 2 without working memory.
    int run(const Program& program);

    // --- Statements of the application modules ---------------------------------------
    // Positioned statement: the arguments between mode and column present by the mode bits,
    // in the order high, low, field template, variable name, show template, shown value.
    void positionedStatement(int mode, std::initializer_list<Value> arguments, const Value& column, const Value& row);
    // A label or a template written as a literal goes to the screen as it stands; any other
    // shown value or template (a character value's copy, a text in a buffer) is taken as a
    // value. A character array that is not a literal does not compile (see LiteralText).
    void say(const Value& row, const Value& column, LiteralText text);
    template <class Shown>
    requires(!std::is_array_v<Shown> && std::is_convertible_v<const Shown&, Value>) void say(const Value& row,
                                                                                             const Value& column,
                                                                                             const Shown& shown)
    {
        sayValue(row, column, shown);
    }
    void say(const Value& row, const Value& column, const Value& shown, LiteralText showTemplate);
    template <class Template>
    requires(!std::is_array_v<Template> &&
             std::is_convertible_v<const Template&, Value>) void say(const Value& row, const Value& column,
                                                                     const Value& shown, const Template& showTemplate)
    {
        sayThrough(row, column, shown, showTemplate);
    }
    void get(const Value& row, const Value& column, std::string_view name, const Value& fieldTemplate);
    void get(const Value& row, const Value& column, std::string_view name, const Value& fieldTemplate, const Value& low,
             const Value& high);
    void sayThenGet(const Value& row, const Value& column, const Value& shown, std::string_view name);
    void erase(const Value& row, const Value& column);

    void editFields();
    // The range message of the field registered last, as the editor shows it when that field
    // is left outside its bounds: for a value the person left as it was, which the editor
    // never checks, so that the field is asked again with the reason on the screen.
    void refuseRange();
    void discardFields() { fields_.clear(); }
    void setFieldMarks(std::string_view marks);
    void setFieldMarks();

    void clearScreen();
    void setColor(std::string_view colorSpec) { console_.setColor(colorSpec); }
    void setColor() { console_.setColor(); }
    void drawBox(int top, int left, int bottom, int right, BoxStyle style)
    {
        console_.drawBox(top, left, bottom, right, style);
    }
    void pollKeyboard() { console_.pollKeyboard(); }
    void waitForKey() { console_.waitForKey(); }
    void setFlag(int setting, bool on) { console_.settings().set(setting, on); }
    bool testFlag(int setting) const { return console_.settings().test(setting); }

    // storeVariable with adjust = yes, as every store of an application module.
    void store(GivenName name, const Value& value);
    // storeVariable with adjust = no, as the field editor stores.
    void storeUnadjusted(GivenName name, const Value& value);
    const Value& var(GivenName name) const { return variables_.fetch(name); }
    void releaseAll();

    void activateLibrary(std::string_view name);
    void callModule(GivenName name);
    [[noreturn]] void raiseError(int number, std::string_view detail = {});

    void selectDevice(OutputDevice device) { printer_.select(device); }
    void eject() { printer_.eject(testFlag(EJECT_FORM_FEED)); }

    static Value charFromCode(int code);
    static Value spaces(int count);

    // --- The mechanisms, for tests -----------------------------------------------------------
    Console& console() { return console_; }
    Printer& printer() { return printer_; }
    PendingFields& fields() { return fields_; }
    VariableStore& variables() { return variables_; }
    CallStack& calls() { return calls_; }
    char leftMark() const { return leftMark_; }
    char rightMark() const { return rightMark_; }
    // The error that ended the last run, if one did (number 0 otherwise).
    const RuntimeError& lastError() const { return lastError_; }

private:
    // The arguments of a positioned statement, each null when the mode leaves it out.
    struct PositionedArguments {
        const Value* high = nullptr;
        const Value* low = nullptr;
        const Value* fieldTemplate = nullptr;
        const Value* variableName = nullptr;
        const Value* showTemplate = nullptr;
        const Value* shown = nullptr;
    };
    void positioned(int mode, const PositionedArguments& arguments, const Value& column, const Value& row);
    // The text a shown statement writes, and whether every character of it takes a cell.
    struct ShownText {
        std::string_view text;
        bool plain = false;
    };
    // How the positioned statement shows a text, the one body of every say: the output device
    // placed at the row and column, the keyboard polled once, then the text that
    // `text(scratch)` gives written there.
    template <class MakeText>
    void show(int row, int column, MakeText&& text);
    void sayValue(const Value& row, const Value& column, const Value& shown);
    void sayThrough(const Value& row, const Value& column, const Value& shown, const Value& showTemplate);
    void registerField(const Value& variableName, const Value* fieldTemplate, const Value* high, const Value* low);
    // The module a call names: through what the literal resolved to when it was last called
    // with the same library active, else by name.
    const ModuleInfo& moduleCalled(GivenName name);
    const ModuleInfo& moduleNamed(std::string_view name);
    void returnFromModule();
    void endProgram();
    // The printer closed and the screen reset, as the program leaves it.
    void resetAtEnd();
    void startUp();

    Terminal& terminal_;
    PrinterDevice& printerDevice_;
    WorkingMemory* memory_;
    std::unique_ptr<WorkingMemory> ownMemory_;
    Printer printer_;
    Console console_;
    PendingFields fields_;
    VariableStore variables_;
    CallStack calls_;
    TemplateShapes shapes_;
    const Program* program_ = nullptr;
    const ProcedureLibrary* activeLibrary_ = nullptr;
    // The modules that call literals resolved to, forgotten when another library becomes
    // active: a schedule calls one module a payment.
    LiteralCache<const ModuleInfo, 5> resolvedCalls_;
    char leftMark_ = ':';
    char rightMark_ = ':';
    RuntimeError lastError_{0};
};

}  // namespace kestora
