// Renames the local variables and parameters of the linked module's loader
// script to short names, in place (5 KB off its compressed download). This
// emscripten minifies the loader's whitespace only; its name mangler needs a
// closure compiler the machine does not have. Top-level names stay as they are
// (the page and the tests reach Module, HEAP8 and the runtime's functions by
// name), and so does any scope that calls eval.
//   node shrink_js.js TERSER_JS FILE
'use strict';
const fs = require('fs');
const acorn = require('acorn');

const [terserPath, file] = process.argv.slice(2);
const terser = require(terserPath);
const source = fs.readFileSync(file, 'utf8');
const ast = terser.AST_Node.from_mozilla_ast(acorn.parse(source, { ecmaVersion: 2020 }));
ast.figure_out_scope({});
// Short names go to the letters the script uses most (better compressed).
ast.compute_char_frequency({});
ast.mangle_names({ toplevel: false });
const out = ast.print_to_string({ beautify: false });
// A parse of the result catches a broken print before it ships.
acorn.parse(out, { ecmaVersion: 2020 });
fs.writeFileSync(file, out);
