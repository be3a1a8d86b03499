/*
 * Tables that pair the names of task, link, assignment, resource and project values in the package
 * with their native names. Code that walks them can serve both directions from one row, so a field
 * is added by adding a row.
 */
#pragma once

// The task and project fields that both sides store, package name first.
namespace zv3tasks {

// Rows are filled by position, and the two trailing flags default to false, so most rows stop
// after the native name.
struct Field {
    const char* package;
    // Null marks a value without a type tag.
    const char* type;
    const char* native;
    bool flag = false;    // "0" stays "0"; anything else is on ("-1" in the package, "1" natively)
    bool yearOne = false; // a date of year one means none and is not imported
};

// A row that needs `yearOne` must also spell out `flag`, as "task.deadline" does with false, true;
// a single trailing true would set `flag` instead, as in "task.hidden".
inline constexpr Field Task[] = {
    {"task.duration", "dn", "duration"},
    {"task.durationformat", nullptr, "duration.format"},
    {"task.deadline", "d", "deadline", false, true},
    {"task.constrainttype", nullptr, "constraint.type"},
    {"task.constraintdate", "dt", "constraint.date", false, true},
    {"task.createdate", "d", "createdate"},
    {"task.effortdriven", nullptr, "effortdriven"},
    {"task.manual", nullptr, "manual"},
    {"task.hidden", nullptr, "hidden", true},
    {"task.active", nullptr, "active", true},
    {"task.schedulingmode", nullptr, "schedulingmode"},
    {"task.actualwork", "dn", "actualwork"},
    {"task.remainingwork", "dn", "remainingwork"},
    {"task.totalslack", "dn", "totalslack"},
    {"task.work", "dn", "work"},
    {"task.cost", nullptr, "cost"},
    {"task.remainingcost", nullptr, "remainingcost"},
    {"task.actualcost", nullptr, "actualcost"},
};

inline constexpr const char* Manual[] = {"manualstart", "manualend", "manualduration",
                                         "starttext",   "endtext",   "durationtext"};

// Link attributes: package, native.
inline constexpr const char* Link[][2] = {{"predecessor.ref", "predecessor.ref"},
                                          {"LinkType", "link.type"},
                                          {"LagFormat", "lag.format"},
                                          {"LinkLag", "link.lag"}};

// No row sets a flag, so both keep their default of false.
inline constexpr Field Assignment[] = {
    {"assignment.actualcost", nullptr, "actualcost"},
    {"assignment.cost", nullptr, "cost"},
    {"assignment.units", nullptr, "units"},
    {"assignment.remainingcost", nullptr, "remainingcost"},
    {"assignment.actualwork", "dn", "actualwork"},
    {"assignment.remainingwork", "dn", "remainingwork"},
    {"assignment.work", "dn", "work"},
};

// Resource attributes and properties: package, native.
inline constexpr const char* ResourceAttributes[][2] = {
    {"ResourceType", "type"}, {"Name", "name"}, {"Email", "email"}, {"resourcecalendar.ref", "calendar.ref"}};
// Column 0 is the package name and column 1 the native one; swapping them in a row would still
// compile.
inline constexpr const char* ResourceProperties[][2] = {{"resource.materiallabel", "material.label"},
                                                        {"resource.standardrate", "standard.rate"},
                                                        {"resource.standardrateformat", "standard.rate.format"}};

// One name per entry, with no second column. The spelling is mixed, as in "WeekStartDay" and
// "startdate", and must be kept exactly because XML names are case-sensitive.
inline constexpr const char* ProjectAttributes[] = {
    "WeekStartDay", "DefaultDurationFormat", "DefaultSummaryDurationFormat", "defaultstarttime",   "startdate",
    "finishdate",   "WorkingTimePerDay",     "WorkingTimePerWeek",           "WorkingDaysPerMonth"};
inline constexpr const char* ProjectFlags[] = {"ScheduleFromStart", "ShowCriticalPath"};

} // namespace zv3tasks
