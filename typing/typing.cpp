// Shared code of the trainer and the editor.
