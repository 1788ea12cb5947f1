// Copies the page shell without its developer comments and indentation
// (about a third of its bytes): whole-line // comments in scripts, /* */ in
// styles, <!-- --> in the markup. Code lines are kept as written.
//   node strip_page.js IN OUT
'use strict';
const fs = require('fs');

const [input, output] = process.argv.slice(2);
const text = fs.readFileSync(input, 'utf8')
  .replace(/<!--[\s\S]*?-->/g, '')
  .replace(/<style>[\s\S]*?<\/style>/g, (css) => css.replace(/\/\*[\s\S]*?\*\//g, ''));
const lines = [];
let inScript = false;
for (const line of text.split('\n')) {
  const t = line.trim();
  if (/^<script\b/.test(t)) inScript = true;
  const comment = inScript && t.startsWith('//');
  if (/<\/script>/.test(t)) inScript = false;
  if (!comment && t !== '') lines.push(t);
}
fs.writeFileSync(output, lines.join('\n') + '\n');
