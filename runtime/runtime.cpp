#include "runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "runtime/error_report.h"
#include "runtime/field_editor.h"
#include "runtime/shown_value.h"
#include "runtime/templates.h"

namespace kestora {

namespace {

class HeapWorkingMemory : public WorkingMemory {
public:
    // Without throwing: a refused block is the documented "Not enough memory" start.
    std::byte* obtain(std::size_t bytes) override
    {
        block_.reset(new (std::nothrow) std::byte[bytes]());
        return block_.get();
    }

private:
    std::unique_ptr<std::byte[]> block_;
};

constexpr std::size_t WorkingMemorySize = VariableStore::MemoryNeeded;

// Output of a positioned statement at the very last cell does not scroll the screen.
class NoScrollWhile {
public:
    explicit NoScrollWhile(Console& console) : console_(console) { console_.setScrollSuppressed(true); }
    ~NoScrollWhile() { console_.setScrollSuppressed(false); }
    NoScrollWhile(const NoScrollWhile&) = delete;
    NoScrollWhile& operator=(const NoScrollWhile&) = delete;

private:
    Console& console_;
};

}  // namespace

Runtime::Runtime(Terminal& terminal, PrinterDevice& printerDevice, WorkingMemory* memory)
    : terminal_(terminal), printerDevice_(printerDevice), memory_(memory), printer_(printerDevice),
      console_(terminal, printer_)
{
    if (memory_ == nullptr) {
        ownMemory_ = std::make_unique<HeapWorkingMemory>();
        memory_ = ownMemory_.get();
    }
}

Runtime::~Runtime() = default;

void Runtime::startUp()
{
    calls_.reset(program_->mainModule);
    activeLibrary_ = nullptr;
    resolvedCalls_.clear();  // a run may bring another program
    fields_.clear();
    leftMark_ = rightMark_ = ':';
    printerDevice_.open();
}

int Runtime::run(const Program& program)
{
    program_ = &program;
    std::byte* memory = memory_->obtain(WorkingMemorySize);
    if (memory == nullptr) {
        console_.beep();
        console_.streamNewLine();
        console_.streamText("Not enough memory");
        terminal_.finish(console_.screen());
        return ExitNoMemory;
    }
    variables_.attach(memory);
    lastError_ = RuntimeError(0);
    try {
        try {
            startUp();
            const ModuleInfo* main = program.modules.find(normaliseModuleName(program.mainModule));
            if (main == nullptr) raiseError(error::ModuleNotFound, normaliseModuleName(program.mainModule));
            main->entry(*this);
        } catch (const NormalEnd&) {
        }
        endProgram();
        return ExitNormal;
    } catch (const RuntimeError& error) {
        lastError_ = error;
        try {
            showErrorReport(console_, error, calls_, variables_, program.mainModule);
            try {
                endProgram();
            } catch (const RuntimeError&) {
                // After the report the printer has had its say: its failing again on the last
                // new line of the echo changes nothing.
                resetAtEnd();
            }
        } catch (const TerminalLost&) {
            printerDevice_.close();
        }
        return ExitAfterError;
    } catch (const TerminalLost&) {
        printerDevice_.close();
        return ExitAfterError;
    }
}

void Runtime::endProgram()
{
    console_.settings().set(STREAM_TO_SCREEN, true);
    // With Ctrl-P echo on, this new line goes to the printer too; a printer that fails on it
    // ends the program with the report like a failure anywhere else, never with status 0.
    console_.streamNewLine();
    resetAtEnd();
}

void Runtime::resetAtEnd()
{
    printerDevice_.close();
    console_.setColor();
    console_.clearScreen();
    console_.screen().border = 0;
    terminal_.finish(console_.screen());
}

void Runtime::positionedStatement(int mode, std::initializer_list<Value> arguments, const Value& column,
                                  const Value& row)
{
    const Value* next = arguments.begin();
    auto take = [&](int bit) -> const Value* {
        if ((mode & bit) == 0 || next == arguments.end()) return nullptr;
        return next++;
    };
    PositionedArguments a;
    a.high = (mode & RANGE) ? take(RANGE) : nullptr;
    a.low = (mode & RANGE) ? take(RANGE) : nullptr;
    a.fieldTemplate = take(FIELD_TEMPLATE);
    a.variableName = take(FIELD);
    a.showTemplate = take(SHOW_TEMPLATE);
    a.shown = take(SHOW);
    positioned(mode, a, column, row);
}

template <class MakeText>
void Runtime::show(int row, int column, MakeText&& text)
{
    bool onPrinter = printer_.output() == OutputDevice::Printer;
    if (onPrinter) printer_.moveTo(row, column, testFlag(EJECT_FORM_FEED));
    else console_.placeCursor(row, column);
    console_.pollKeyboard();
    ValueText scratch;
    ShownText shown = text(scratch);
    if (onPrinter) printer_.countedText(shown.text);
    else if (shown.plain) console_.writePlainText(shown.text);
    else console_.writeText(shown.text);
}

void Runtime::positioned(int mode, const PositionedArguments& a, const Value& column, const Value& row)
{
    NoScrollWhile noScroll(console_);
    const Value* shown = a.shown;
    int r = toInteger(row);
    int c = toInteger(column);
    bool onPrinter = printer_.output() == OutputDevice::Printer;

    if (shown != nullptr) {
        show(r, c, [&](ValueText& scratch) -> ShownText {
            // A character value shows its own characters: they go out without a copy.
            if (shown->isText() && a.showTemplate == nullptr) return {shown->chars()};
            formatShown(*shown, a.showTemplate, testFlag(GLOBAL_DECIMALS), scratch, &shapes_);
            return {scratch.view()};
        });
    } else if (onPrinter) {
        printer_.moveTo(r, c, testFlag(EJECT_FORM_FEED));
    } else {
        console_.placeCursor(r, c);
    }
    if (a.variableName != nullptr) {
        if (onPrinter) return;  // fields are only registered on the screen
        if (shown != nullptr) console_.placeCursor(console_.cursorRow(), console_.cursorCol() + 1);
        registerField(*a.variableName, a.fieldTemplate, a.high, a.low);
        return;
    }
    if (shown == nullptr && !onPrinter) console_.eraseToEndOfLine((mode & CLEAR_BELOW) != 0);
}

void Runtime::registerField(const Value& variableName, const Value* fieldTemplate, const Value* high, const Value* low)
{
    bool marks = testFlag(FIELD_MARKS);
    bool highlight = testFlag(FIELD_HIGHLIGHT);
    if (marks) console_.writeChar(static_cast<std::uint8_t>(leftMark_));
    if (highlight) console_.selectEnhanced();

    Value value = variables_.fetch(variableName.chars());
    InputField& field = fields_.append();
    field.row = static_cast<std::uint8_t>(console_.cursorRow());
    field.column = static_cast<std::uint8_t>(console_.cursorCol());
    field.name.assign(VariableStore::normalise(variableName.chars()).view());
    field.numeric = value.isNumber();
    if (fieldTemplate != nullptr && !fieldTemplate->chars().empty()) field.fieldTemplate.assign(fieldTemplate->chars());
    else if (field.numeric) defaultNumberTemplate(value.width(), value.decimals(), field.fieldTemplate);
    else defaultTextTemplate(value.chars().size(), field.fieldTemplate);
    std::string_view shownText;
    if (field.numeric) {
        field.decimals = static_cast<std::uint8_t>(templateDecimals(field.fieldTemplate));
        field.text = fieldNumberText(value.num(), field.fieldTemplate);
        field.width = static_cast<std::uint8_t>(field.text.size());
        field.displayWidth = field.width;
        shownText = field.text;
    } else {
        std::string_view chars = value.chars();
        field.text = templatedText(chars, field.fieldTemplate);
        field.displayWidth = static_cast<std::uint8_t>(field.text.size());
        // A value longer than its template keeps its tail behind the shown text.
        std::size_t reached = std::min(chars.size(), field.fieldTemplate.size());
        field.text.append(chars.substr(reached));
        shownText = field.text.view().substr(0, field.displayWidth);
    }
    if (high != nullptr && low != nullptr) {
        field.hasRange = true;
        field.high = high->num();
        field.low = low->num();
    }
    fields_.account(field);
    console_.writeText(shownText);

    if (highlight) console_.selectStandard();
    if (marks) console_.writeChar(static_cast<std::uint8_t>(rightMark_));
}

// The shown statements name their arguments where they stand, without copying them into a
// list: a schedule line shows eight values.
// A label written as a literal: what positioned shows of it as a character value, without
// the value, and with its characters known to take a cell each.
void Runtime::say(const Value& row, const Value& column, LiteralText text)
{
    NoScrollWhile noScroll(console_);
    show(toInteger(row), toInteger(column), [&](ValueText&) -> ShownText { return {text.view(), text.plain()}; });
}

// A value shown through a template written as a literal: a number takes the template's shape
// kept beside the literal's address; what else a template can show goes the general way.
void Runtime::say(const Value& row, const Value& column, const Value& shown, LiteralText showTemplate)
{
    if (!shown.isNumber()) {
        sayThrough(row, column, shown, Value::text(showTemplate.view()));
        return;
    }
    NoScrollWhile noScroll(console_);
    show(toInteger(row), toInteger(column), [&](ValueText& scratch) -> ShownText {
        const TemplateShape& shape = shapes_.ofLiteral(showTemplate.data(), showTemplate.size());
        formatShownNumber(shown, showTemplate.view(), shape, testFlag(GLOBAL_DECIMALS), scratch);
        // A number's own characters are digits, signs, points, blanks and fills: the text
        // holds a control character only when the template does.
        return {scratch.view(), showTemplate.plain()};
    });
}

void Runtime::sayValue(const Value& row, const Value& column, const Value& shown)
{
    PositionedArguments a;
    a.shown = &shown;
    positioned(SHOW, a, column, row);
}

void Runtime::sayThrough(const Value& row, const Value& column, const Value& shown, const Value& showTemplate)
{
    PositionedArguments a;
    a.showTemplate = &showTemplate;
    a.shown = &shown;
    positioned(SHOW | SHOW_TEMPLATE, a, column, row);
}

void Runtime::get(const Value& row, const Value& column, std::string_view name, const Value& fieldTemplate)
{
    positionedStatement(FIELD | FIELD_TEMPLATE, {fieldTemplate, Value::text(name)}, column, row);
}

void Runtime::get(const Value& row, const Value& column, std::string_view name, const Value& fieldTemplate,
                  const Value& low, const Value& high)
{
    positionedStatement(FIELD | FIELD_TEMPLATE | RANGE, {high, low, fieldTemplate, Value::text(name)}, column, row);
}

void Runtime::sayThenGet(const Value& row, const Value& column, const Value& shown, std::string_view name)
{
    positionedStatement(SHOW | FIELD, {Value::text(name), shown}, column, row);
}

void Runtime::erase(const Value& row, const Value& column) { positioned(0, PositionedArguments{}, column, row); }

void Runtime::setFieldMarks(std::string_view marks)
{
    if (marks.empty()) {
        setFieldMarks();
        return;
    }
    leftMark_ = marks[0];
    rightMark_ = marks.size() > 1 ? marks[1] : marks[0];
}

void Runtime::setFieldMarks() { leftMark_ = rightMark_ = ':'; }

void Runtime::clearScreen()
{
    console_.clearScreen();
    discardFields();
}

// One copy for every store statement: in line, the adjustment and the store's ways made each
// module several times its size for no gain in speed.
void Runtime::store(GivenName name, const Value& value)
{
    Value adjusted = adjustedForStore(value, testFlag(GLOBAL_DECIMALS));
    if (variables_.store(name, adjusted, calls_.level())) calls_.current().createdVariables = true;
}

void Runtime::editFields()
{
    editPendingFields(console_, fields_);
    // The fields are forgotten once their values are stored; nothing else can run in between.
    int count = fields_.size();
    for (int i = 0; i < count; ++i) {
        const InputField& field = fields_[i];
        if (field.changed) storeUnadjusted(field.name.view(), fieldValue(field));
    }
    fields_.clear();
}

void Runtime::refuseRange()
{
    if (fields_.empty()) return;
    const InputField& field = fields_[fields_.size() - 1];
    if (field.hasRange) kestora::refuseRange(console_, field);
}

void Runtime::storeUnadjusted(GivenName name, const Value& value)
{
    if (variables_.store(name, value, calls_.level())) calls_.current().createdVariables = true;
}

void Runtime::releaseAll()
{
    discardFields();
    variables_.releaseAll();
}

void Runtime::activateLibrary(std::string_view name)
{
    auto upper = normaliseModuleName(name);
    for (const ProcedureLibrary& library : program_->libraries) {
        if (library.name == upper.view()) {
            activeLibrary_ = &library;
            // A call's module may be another library's now.
            resolvedCalls_.clear();
            return;
        }
    }
    raiseError(error::LibraryNotFound, name);
}

void Runtime::callModule(GivenName name)
{
    const ModuleInfo& module = moduleCalled(name);
    calls_.push(module.name);
    module.entry(*this);
    returnFromModule();
}

const ModuleInfo& Runtime::moduleCalled(GivenName name)
{
    if (!name.literal()) return moduleNamed(name.text());
    std::string_view text = name.text();
    if (const ModuleInfo* module = resolvedCalls_.find(text.data())) return *module;
    const ModuleInfo& module = moduleNamed(text);
    resolvedCalls_.keep(text.data(), &module);
    return module;
}

const ModuleInfo& Runtime::moduleNamed(std::string_view name)
{
    auto upper = normaliseModuleName(name);
    if (upper.size() > ModuleNameLength) raiseError(error::NameTooLong, name);
    const ModuleInfo* module = activeLibrary_ != nullptr ? activeLibrary_->find(upper) : nullptr;
    if (module == nullptr) module = program_->modules.find(upper);
    if (module == nullptr) raiseError(error::ModuleNotFound, upper);
    return *module;
}

void Runtime::returnFromModule()
{
    if (calls_.current().createdVariables) variables_.releaseLevel(calls_.level());
    calls_.pop();
}

void Runtime::raiseError(int number, std::string_view detail) { throw RuntimeError(number, detail); }

Value Runtime::charFromCode(int code)
{
    char c = static_cast<char>(static_cast<unsigned>(code) % 256);
    if (c == 0) return Value::text({});
    return Value::text({&c, 1});
}

Value Runtime::spaces(int count)
{
    if (count < 0 || count > 254) return Value::text({});
    char buffer[255];
    std::fill_n(buffer, count, ' ');
    return Value::text({buffer, static_cast<std::size_t>(count)});
}

}  // namespace kestora
