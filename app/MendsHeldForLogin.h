// Whether the start-up's login has yet to sign in a login that may change
// the books: damage the opening of the company finds meanwhile waits to be
// mended (nothing is written before the login). Set when a run starts,
// cleared by the login (app/Program.cpp), which then has it mended.
#pragma once

extern bool GLOBALVARIABLES_MENDSHELDFORLOGIN;
