/*
 * Holds the mustache text from which the teacher's pages are made. A page template such as kClass
 * is filled first, and the HTML it gives becomes the body of kLayout. The words come under t, by
 * the field names of PageTexts; mustache leaves a name it cannot find empty without a complaint,
 * so a misspelt one shows only as a gap. The value q directly follows a path and must bring its
 * own question mark or be empty. Posting forms, apart from sign-in, send formToken as form_token.
 */
#pragma once
// The mustache templates of the teacher's pages. Every text from outside reaches a page only
// through {{name}}, which mustache escapes; {{{body}}} takes only what these templates made.

namespace page_templates {

// The body goes in with three braces because two would show its markup as text. The language links
// are bare queries: on /teacher/classes/x the EN link asks for /teacher/classes/x?lang=en, the
// same page with any other query dropped.
inline constexpr const char* kLayout = R"(<!DOCTYPE html>
<html lang="{{t.htmlLang}}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{title}}</title>
<link rel="stylesheet" href="/teacher/style.css">
</head>
<body>
<header><a class="home" href="/teacher{{q}}">korvex</a>
<nav class="langs"><a href="?lang=fr">FR</a> <a href="?lang=en">EN</a> <a href="?lang=de">DE</a> <a href="?lang=es">ES</a> <a href="?lang=it">IT</a> <a href="?lang=nl">NL</a></nav>
{{#signedIn}}<form class="signout" method="post" action="/teacher/sign-out{{q}}"><input type="hidden" name="form_token" value="{{formToken}}"><button>{{t.signOut}}</button></form>{{/signedIn}}
</header>
<main>
{{#message}}<p class="message" role="alert">{{message}}</p>{{/message}}
{{{body}}}
</main>
</body>
</html>
)";

// The login is written back into its field so that it need not be typed again after a failed try.
// The password field has no value slot, so a password does not come back in the page.
inline constexpr const char* kSignIn = R"(<h1>{{t.signIn}}</h1>
<form method="post" action="/teacher/sign-in{{q}}" class="stack">
<label>{{t.login}} <input name="login" autocomplete="username" required maxlength="64" value="{{login}}"></label>
<label>{{t.password}} <input name="password" type="password" autocomplete="current-password" required></label>
<button>{{t.signInButton}}</button>
</form>
)";

// The table hangs on a separate flag, hasClasses, because a section over the list itself would
// repeat the heading for each class. The flag must be true exactly when the list has entries: true
// with an empty list shows the table and the "no class" line together, false with a filled list
// shows neither. The other has... flags work alike.
inline constexpr const char* kClasses = R"(<h1>{{t.classes}}</h1>
{{^classes}}<p>{{t.noClasses}}</p>{{/classes}}
{{#hasClasses}}<table><thead><tr><th>{{t.className}}</th><th>{{t.joinCode}}</th><th>{{t.pupils}}</th><th>{{t.assignments}}</th></tr></thead><tbody>
{{#classes}}<tr><td><a href="/teacher/classes/{{id}}{{q}}">{{name}}</a></td><td class="code">{{code}}</td><td>{{pupils}}</td><td>{{assignments}}</td></tr>
{{/classes}}</tbody></table>{{/hasClasses}}
<h2>{{t.newClass}}</h2>
<form method="post" action="/teacher/classes{{q}}" class="inline">
<input type="hidden" name="form_token" value="{{formToken}}">
<label>{{t.className}} <input name="name" required maxlength="80"></label>
<button>{{t.make}}</button>
</form>
)";

// Without canChange the pupils are a plain list of names and the forms are left out. A name is
// looked up in the innermost section first: id is the pupil's within pupils, the other pupil's
// within others and the class's in the forms below. Plan fields end in their row's number, so row
// 2 sends exercise2, level2, questions2 and coefficient2. Their min and max bind only the browser.
// The file form needs multipart/form-data, or the browser sends the file's name and not its
// content.
inline constexpr const char* kClass = R"(<p><a href="/teacher{{q}}">← {{t.back}}</a></p>
<h1>{{name}}</h1>
<p>{{t.joinCode}}: <strong class="code">{{code}}</strong></p>
<h2>{{t.assignments}}</h2>
{{^assignments}}<p>{{t.noAssignments}}</p>{{/assignments}}
{{#hasAssignments}}<table><thead><tr><th>{{t.assignmentName}}</th><th>{{t.link}}</th><th>{{t.results}}</th></tr></thead><tbody>
{{#assignments}}<tr><td>{{name}}</td><td><a href="{{link}}"><code>{{origin}}{{link}}</code></a></td><td><a href="/teacher/assignments/{{id}}{{q}}">{{t.results}}</a> ({{passes}})</td></tr>
{{/assignments}}</tbody></table>{{/hasAssignments}}
<h2>{{t.pupils}}</h2>
{{^canChange}}<ul class="pupils">{{#pupils}}<li>{{name}}</li>
{{/pupils}}</ul>{{/canChange}}
{{#canChange}}<ul class="pupils">{{#pupils}}<li><form method="post" action="/teacher/pupils/{{id}}/rename{{q}}" class="inline"><input type="hidden" name="form_token" value="{{formToken}}"><input name="name" value="{{name}}" maxlength="40" required> <button>{{t.rename}}</button></form>
{{#hasOthers}}<form method="post" action="/teacher/pupils/{{id}}/merge{{q}}" class="inline"><input type="hidden" name="form_token" value="{{formToken}}"><select name="into">{{#others}}<option value="{{id}}">{{name}}</option>{{/others}}</select> <button>{{t.mergeInto}}</button></form>{{/hasOthers}}</li>
{{/pupils}}</ul>
<h2>{{t.newAssignment}}</h2>
<form method="post" action="/teacher/classes/{{id}}/assignments{{q}}">
<input type="hidden" name="form_token" value="{{formToken}}">
<p><label>{{t.assignmentName}} <input name="name" required maxlength="80"></label></p>
<table class="plan"><thead><tr><th>{{t.row}}</th><th>{{t.exercise}}</th><th>{{t.level}}</th><th>{{t.questions}}</th><th>{{t.coefficient}}</th></tr></thead><tbody>
{{#rows}}<tr><td>{{number}}</td>
<td><select name="exercise{{number}}">{{#exercises}}<option value="{{value}}"{{#selected}} selected{{/selected}}>{{label}}</option>{{/exercises}}</select></td>
<td><input name="level{{number}}" type="number" min="0" max="9" value="0" required></td>
<td><input name="questions{{number}}" type="number" min="-9" max="99" value="1" required></td>
<td><input name="coefficient{{number}}" type="number" min="1" max="3" value="3" required></td></tr>
{{/rows}}</tbody></table>
<button>{{t.make}}</button>
</form>
<h3>{{t.fromFile}}</h3>
<form method="post" action="/teacher/classes/{{id}}/assignment-file{{q}}" enctype="multipart/form-data" class="inline">
<input type="hidden" name="form_token" value="{{formToken}}">
<label>{{t.assignmentName}} <input name="name" maxlength="80"></label>
<input type="file" name="file" accept=".mas,.MAS" required>
<button>{{t.fromFileButton}}</button>
</form>
{{/canChange}}
)";

// Inside the rows id is the pupil's or the pass's, so the assignment's comes there as
// assignmentId. The browser replaces the last part of the page's path: from
// /teacher/assignments/a1, a1/pupils/p2 leads to /teacher/assignments/a1/pupils/p2, and a slash
// after the first a1 would break that. A row needs one cell for each column, in the same order, or
// totals slide under the wrong heading. The plots are partials, which are not escaped;
// kDistribution and kShares both read bars, so each needs its own data.
inline constexpr const char* kResults = R"(<p><a href="/teacher/classes/{{classId}}{{q}}">← {{className}}</a></p>
<h1>{{t.results}}: {{name}}</h1>
<p>{{t.link}}: <a href="{{link}}"><code>{{origin}}{{link}}</code></a> — <a href="/teacher/assignments/{{id}}/results.csv{{q}}" download>{{t.downloadCsv}}</a></p>
{{^passes}}<p>{{t.noPasses}}</p>{{/passes}}
{{#hasPasses}}
<div class="plots">
<figure><figcaption>{{t.gradesDistribution}}</figcaption>{{> distribution}}</figure>
<figure><figcaption>{{t.meanShare}}</figcaption>{{> shares}}</figure>
</div>
<h2>{{t.pupils}}</h2>
<table><thead><tr><th>{{t.pupil}}</th><th>{{t.passesCount}}</th><th>{{t.first}}</th><th>{{t.last}}</th><th>{{t.best}}</th></tr></thead><tbody>
{{#pupils}}<tr><td><a href="{{assignmentId}}/pupils/{{id}}{{q}}">{{name}}</a><td>{{passes}}<td>{{first}}<td>{{last}}<td>{{best}}
{{/pupils}}</tbody></table>
<h2>{{t.results}}</h2>
<table class="passes"><thead><tr><th><a href="{{sortPupil}}">{{t.pupil}}</a></th><th><a href="{{sortDate}}">{{t.date}}</a></th>{{#columns}}<th>{{label}}</th>{{/columns}}<th>{{t.total}}</th><th><a href="{{sortGrade}}">{{t.grade}}</a></th><th></th></tr></thead><tbody>
{{#passes}}<tr><td>{{pupil}}<td>{{date}}{{#cells}}<td>{{text}}{{/cells}}<td>{{total}}<td class="grade">{{grade}}<td>{{#canChange}}<a href="{{assignmentId}}/passes/{{id}}/remove{{q}}">{{t.remove}}</a>{{/canChange}}
{{/passes}}</tbody></table>
{{/hasPasses}}
)";

// The link back is absolute because this page lies deeper, under the assignment's pupils, where
// the relative links of kResults would lead astray.
inline constexpr const char* kPupil =
    R"(<p><a href="/teacher/assignments/{{assignmentId}}{{q}}">← {{assignmentName}}</a></p>
<h1>{{name}}</h1>
<figure><figcaption>{{t.gradesOverTime}}</figcaption>{{> overTime}}</figure>
<table><thead><tr><th>{{t.date}}</th><th>{{t.total}}</th><th>{{t.grade}}</th></tr></thead><tbody>
{{#passes}}<tr><td>{{date}}</td><td>{{total}}</td><td>{{grade}}</td></tr>
{{/passes}}</tbody></table>
)";

// The link in a row of kResults leads to this same path by GET, and only this form posts to it, so
// following the link alone sends no removal.
inline constexpr const char* kRemove = R"(<h1>{{t.removeQuestion}}</h1>
<p>{{pupil}} — {{date}} — {{total}} — {{t.grade}} {{grade}}</p>
<form method="post" action="/teacher/assignments/{{assignmentId}}/passes/{{id}}/remove{{q}}" class="inline">
<input type="hidden" name="form_token" value="{{formToken}}">
<button class="danger">{{t.removeButton}}</button>
<a href="/teacher/assignments/{{assignmentId}}{{q}}">{{t.cancel}}</a>
</form>
)";

// Each teacher's row holds its own form, so the id in the action tells whose password changes. The
// browser's minlength counts characters, while the badPassword text speaks of bytes: eight "é" are
// 16 bytes.
inline constexpr const char* kSchool = R"(<h1>{{t.school}}: {{schoolName}}</h1>
<h2>{{t.teachers}}</h2>
{{^teachers}}<p>{{t.noTeachers}}</p>{{/teachers}}
{{#hasTeachers}}<table><thead><tr><th>{{t.login}}</th><th>{{t.classesCount}}</th><th>{{t.newPassword}}</th><th></th></tr></thead><tbody>
{{#teachers}}<tr><td>{{login}}</td><td>{{classes}}</td><td><form method="post" action="/teacher/teachers/{{id}}/password{{q}}" class="inline"><input type="hidden" name="form_token" value="{{formToken}}"><input name="password" type="password" autocomplete="new-password" required minlength="8" maxlength="1024"> <button>{{t.resetPassword}}</button></form></td><td><a href="/teacher/teachers/{{id}}/remove{{q}}">{{t.remove}}</a></td></tr>
{{/teachers}}</tbody></table>{{/hasTeachers}}
<h2>{{t.addTeacher}}</h2>
<form method="post" action="/teacher/teachers{{q}}" class="inline">
<input type="hidden" name="form_token" value="{{formToken}}">
<label>{{t.login}} <input name="login" required maxlength="64" autocomplete="off"></label>
<label>{{t.password}} <input name="password" type="password" autocomplete="new-password" required minlength="8" maxlength="1024"></label>
<button>{{t.make}}</button>
</form>
<h2>{{t.schoolClasses}}</h2>
{{^classes}}<p>{{t.noClasses}}</p>{{/classes}}
{{#hasClasses}}<table><thead><tr><th>{{t.teacher}}</th><th>{{t.className}}</th><th>{{t.joinCode}}</th><th>{{t.assignments}}</th></tr></thead><tbody>
{{#classes}}<tr><td>{{teacher}}</td><td><a href="/teacher/classes/{{id}}{{q}}">{{name}}</a></td><td class="code">{{code}}</td><td>{{assignments}}</td></tr>
{{/classes}}</tbody></table>{{/hasClasses}}
)";

// Asks first, as kRemove does: the link in kSchool and this form share one path, by GET and by
// POST.
inline constexpr const char* kRemoveTeacher = R"(<h1>{{t.removeTeacherQuestion}}</h1>
<p>{{login}} — {{t.classesCount}}: {{classes}}</p>
<p>{{t.removeTeacherWarning}}</p>
<form method="post" action="/teacher/teachers/{{id}}/remove{{q}}" class="inline">
<input type="hidden" name="form_token" value="{{formToken}}">
<button class="danger">{{t.removeTeacherButton}}</button>
<a href="/teacher{{q}}">{{t.cancel}}</a>
</form>
)";

// Holds only the way back; the words to show go into the message of kLayout, which stands above
// the body.
inline constexpr const char* kMessage = R"(<p><a href="/teacher{{q}}">← {{t.back}}</a></p>
)";

// The results' rows leave their cells' end tags out (HTML allows it): a class's thousand passes
// stay a small page. Their links are relative to /teacher/assignments/.

// Plots: only numbers and the templates' own words go into them.
inline constexpr const char* kDistribution =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 440 170" width="440" height="170" role="img">
<line x1="10" y1="140" x2="430" y2="140" stroke="#444"/>
{{#bars}}<rect x="{{x}}" y="{{y}}" width="16" height="{{h}}" fill="#3a7bd5"><title>{{label}}: {{count}}</title></rect>
{{/bars}}{{#ticks}}<text x="{{x}}" y="158" font-size="11" text-anchor="middle">{{label}}</text>
{{/ticks}}</svg>)";

// The height must grow with the number of bars, for what lies below it is cut off. Bars start at x
// 110, which leaves 330 units for a bar and its figure: with w 165 the bar ends at 275, and valueX
// must lie beyond.
inline constexpr const char* kShares =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 440 {{height}}" width="440" height="{{height}}" role="img">
{{#bars}}<text x="4" y="{{textY}}" font-size="11">{{label}}</text><rect x="110" y="{{y}}" width="{{w}}" height="14" fill="#2e9e5b"/><text x="{{valueX}}" y="{{textY}}" font-size="11">{{percent}} %</text>
{{/bars}}</svg>)";

// The axis fixes the scale: grade 20 lies at y 20 and grade 0 at y 140, so y is 140 - 6 × grade
// and a 15 comes at 50. The points must lie between x 30 and x 430. A single pass gives the
// polyline no length, and its dot alone shows it.
inline constexpr const char* kOverTime =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 440 170" width="440" height="170" role="img">
<line x1="30" y1="140" x2="430" y2="140" stroke="#444"/><line x1="30" y1="20" x2="30" y2="140" stroke="#444"/>
<text x="4" y="24" font-size="11">20</text><text x="4" y="84" font-size="11">10</text><text x="10" y="144" font-size="11">0</text>
<polyline fill="none" stroke="#3a7bd5" stroke-width="2" points="{{points}}"/>
{{#dots}}<circle cx="{{x}}" cy="{{y}}" r="3" fill="#3a7bd5"><title>{{label}}</title></circle>
{{/dots}}</svg>)";

// Plain CSS with nothing to fill in. The class names are those the templates use, such as code,
// stack, inline and danger, so a rename has to be made on both sides.
inline constexpr const char* kStyle =
    R"(body { font: 15px/1.4 sans-serif; margin: 0; color: #222; background: #fafafa; }
header { display: flex; gap: 1em; align-items: center; padding: 0.5em 1em; background: #1d2a3a; color: #fff; }
header a { color: #fff; } header .home { font-weight: bold; text-decoration: none; } header .langs { margin-left: auto; }
header form { margin: 0; }
main { padding: 1em; max-width: 72em; }
table { border-collapse: collapse; margin: 0.5em 0 1em; background: #fff; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; }
td.grade { font-weight: bold; }
.code { font-family: monospace; font-size: 1.2em; letter-spacing: 0.1em; }
.message { background: #fde8e8; border: 1px solid #e0a0a0; padding: 0.5em; }
.stack label { display: block; margin: 0.4em 0; }
.inline label { margin-right: 1em; }
.plots { display: flex; flex-wrap: wrap; gap: 2em; }
figure { margin: 0; } figcaption { font-weight: bold; }
ul.pupils { list-style: none; padding: 0; } ul.pupils li { margin: 0.2em 0; } ul.pupils form { display: inline; margin-right: 1em; }
button.danger { background: #c33; color: #fff; border: 0; padding: 0.4em 1em; }
)";

}  // namespace page_templates
