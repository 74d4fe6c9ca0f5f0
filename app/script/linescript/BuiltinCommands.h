#pragma once
// The core vocabulary of every LineScript parser: include, sinclude, end, help, eval, wait,
// set and its typed forms, namespace, purge, if, define, redefine, undefine, sundefine,
// create, screate, arrayCreate, showArguments, error, version, output and trace; and the
// script functions varExists, defExists, commandExists, eq, match, minVersion, maxVersion.

namespace LineScript {

class Parser;

// Registers the commands with the parser and the functions with its evaluator.
void RegisterBuiltinCommands(Parser& parser);

} // namespace LineScript
